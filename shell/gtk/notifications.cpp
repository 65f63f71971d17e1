#include "notifications.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <utility>

#include "gtk_backend.hpp"
#include "notification_text.hpp"

namespace shell::gtk {

namespace {

constexpr const char* kFdoName = "org.freedesktop.Notifications";
constexpr const char* kFdoPath = "/org/freedesktop/Notifications";
constexpr const char* kGtkName = "org.gtk.Notifications";

// Page text reaches D-Bus as strings, which must be valid UTF-8.
std::string valid_utf8(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

// Inside a sandbox GIO sends notifications to the portal, which takes plain text.
bool sandboxed() {
  const gchar* portal = g_getenv("GTK_USE_PORTAL");
  return g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS) || (portal && std::strcmp(portal, "1") == 0);
}

// The freedesktop "image-data" hint: width, height, row stride, alpha, bits per sample, channels,
// pixels. Null when the image cannot be read.
GVariant* image_data(const std::vector<std::uint8_t>& png) {
  GdkPixbuf* image = pixbuf_from_png(png);
  if (!image) return nullptr;
  const int height = gdk_pixbuf_get_height(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  const int channels = gdk_pixbuf_get_n_channels(image);
  // The last row is only as long as its pixels.
  const gsize size =
      static_cast<gsize>(stride) * (height - 1) + static_cast<gsize>(gdk_pixbuf_get_width(image)) * channels;
  GVariant* pixels =
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, gdk_pixbuf_read_pixels(image), size, sizeof(guchar));
  GVariant* hint = g_variant_ref_sink(g_variant_new("(iiibii@ay)", gdk_pixbuf_get_width(image), height, stride,
                                                    gdk_pixbuf_get_has_alpha(image),
                                                    gdk_pixbuf_get_bits_per_sample(image), channels, pixels));
  g_object_unref(image);
  return hint;
}

struct Pending {
  std::string title;
  std::string body;
};

}  // namespace

struct GioNotifications::State : std::enable_shared_from_this<GioNotifications::State> {
  GApplication* app = nullptr;  // a reference of its own
  NotificationLook look;

  // Sent one after the other, so that the server receives them in the order shown.
  std::deque<Pending> queue;
  bool sending = false;

  // Decided at the first notification, once the theme can be asked.
  std::optional<bool> icon_in_theme;
  GVariant* icon_pixels = nullptr;  // image-data for the freedesktop server

  GDBusConnection* bus = nullptr;  // the application's, once a notification goes out
  guint invoked_id = 0;
  guint closed_id = 0;
  std::set<guint32> shown;  // ids the freedesktop server gave this program's notifications

  ~State() {
    if (bus) {
      if (invoked_id) g_dbus_connection_signal_unsubscribe(bus, invoked_id);
      if (closed_id) g_dbus_connection_signal_unsubscribe(bus, closed_id);
      g_object_unref(bus);
    }
    if (icon_pixels) g_variant_unref(icon_pixels);
    g_object_unref(app);
  }

  void enqueue(Pending pending) {
    if (!g_application_get_is_registered(app)) return;
    queue.push_back(std::move(pending));
    if (!sending) next();
  }

  void next() {
    sending = !queue.empty();
    if (!sending) return;
    if (!bus) {
      GDBusConnection* connection = g_application_get_dbus_connection(app);
      if (!connection) {
        queue.clear();
        sending = false;
        return;
      }
      bus = G_DBUS_CONNECTION(g_object_ref(connection));
      subscribe();
    }
    if (!icon_in_theme) {
      icon_in_theme = gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), look.icon_name.c_str()) != 0;
      if (!*icon_in_theme) icon_pixels = image_data(look.icon_png);
    }
    // GIO would take the route that GNOTIFICATION_BACKEND names; the program's own route is only
    // for the freedesktop server.
    if (const gchar* forced = g_getenv("GNOTIFICATION_BACKEND")) {
      route(std::strcmp(forced, "freedesktop") != 0);
      return;
    }
    if (sandboxed()) {
      route(true);
      return;
    }
    // GIO takes GNOME's route whenever its service has an owner; asked afresh for every notification,
    // as the desktop's server may come and go.
    auto* self = new std::shared_ptr<State>(shared_from_this());
    g_dbus_connection_call(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", kGtkName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(data));
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          gboolean owned = FALSE;
          if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
          }
          (*state)->route(owned != 0);
        },
        self);
  }

  void route(bool through_gio) {
    if (through_gio) {
      send_gio(queue.front());
      queue.pop_front();
      next();
    } else {
      ask_capabilities();
    }
  }

  // GNOME's service and the portal take the body as plain text.
  void send_gio(const Pending& pending) {
    GNotification* notification = g_notification_new(pending.title.c_str());
    g_notification_set_body(notification, pending.body.c_str());
    g_notification_set_default_action(notification, (std::string("app.") + kShowAction).c_str());
    GIcon* icon = nullptr;
    if (*icon_in_theme) {
      icon = g_themed_icon_new(look.icon_name.c_str());
    } else if (!look.icon_png.empty()) {
      GBytes* bytes = g_bytes_new(look.icon_png.data(), look.icon_png.size());
      icon = g_bytes_icon_new(bytes);
      g_bytes_unref(bytes);
    }
    if (icon) {
      g_notification_set_icon(notification, icon);
      g_object_unref(icon);
    }
    // Every notification gets an id of its own, unique across runs too, so that none replaces
    // another (the desktop may keep notifications from an earlier run).
    gchar* id = g_dbus_generate_guid();
    g_application_send_notification(app, id, notification);
    g_free(id);
    g_object_unref(notification);
  }

  // The server is asked what it reads for every notification: another one may have taken its place.
  void ask_capabilities() {
    auto* self = new std::shared_ptr<State>(shared_from_this());
    g_dbus_connection_call(
        bus, kFdoName, kFdoPath, kFdoName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(data));
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          // A server that does not say is taken to read markup: escaped text is the safe side.
          bool markup = true;
          if (reply) {
            std::vector<std::string> capabilities;
            GVariantIter* iter = nullptr;
            const gchar* capability = nullptr;
            g_variant_get(reply, "(as)", &iter);
            while (g_variant_iter_loop(iter, "&s", &capability)) capabilities.emplace_back(capability);
            g_variant_iter_free(iter);
            g_variant_unref(reply);
            markup = detail::reads_body_markup(capabilities);
          }
          (*state)->send_freedesktop(markup);
        },
        self);
  }

  void send_freedesktop(bool markup) {
    const Pending pending = std::move(queue.front());
    queue.pop_front();
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(look.desktop_entry.c_str()));
    if (icon_pixels) g_variant_builder_add(&hints, "{sv}", "image-data", icon_pixels);
    const std::string body = detail::notification_body(pending.body, markup);
    auto* self = new std::shared_ptr<State>(shared_from_this());
    g_dbus_connection_call(
        bus, kFdoName, kFdoPath, kFdoName, "Notify",
        g_variant_new("(susssasa{sv}i)", look.app_name.c_str(), 0u, *icon_in_theme ? look.icon_name.c_str() : "",
                      pending.title.c_str(), body.c_str(), &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(data));
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          if (!reply) return;  // lost: nothing is retried
          guint32 id = 0;
          g_variant_get(reply, "(u)", &id);
          g_variant_unref(reply);
          (*state)->shown.insert(id);
        },
        self);
    // The next one may go now: the bus keeps the order of the calls.
    next();
  }

  // A click on one of the program's notifications (the server's ActionInvoked "default"), and the
  // end of each.
  void subscribe() {
    invoked_id = g_dbus_connection_signal_subscribe(
        bus, kFdoName, kFdoName, "ActionInvoked", kFdoPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer data) {
          auto* state = static_cast<State*>(data);
          if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
          guint32 id = 0;
          const gchar* action = nullptr;
          g_variant_get(parameters, "(u&s)", &id, &action);
          if (std::strcmp(action, "default") == 0 && state->shown.contains(id))
            g_action_group_activate_action(G_ACTION_GROUP(state->app), kShowAction, nullptr);
        },
        this, nullptr);
    closed_id = g_dbus_connection_signal_subscribe(
        bus, kFdoName, kFdoName, "NotificationClosed", kFdoPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer data) {
          if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
          guint32 id = 0, reason = 0;
          g_variant_get(parameters, "(uu)", &id, &reason);
          static_cast<State*>(data)->shown.erase(id);
        },
        this, nullptr);
  }
};

GioNotifications::GioNotifications(GApplication* app, NotificationLook look, std::function<void()> on_clicked)
    : state_(std::make_shared<State>()) {
  state_->app = G_APPLICATION(g_object_ref(app));
  state_->look = std::move(look);
  GSimpleAction* action = g_simple_action_new(kShowAction, nullptr);
  g_signal_connect_data(
      action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
        auto& clicked = *static_cast<std::function<void()>*>(data);
        if (clicked) clicked();
      }),
      new std::function<void()>(std::move(on_clicked)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
      static_cast<GConnectFlags>(0));
  g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action));
  g_object_unref(action);
}

GioNotifications::~GioNotifications() = default;

Status GioNotifications::show(const std::string& title, const std::string& body) {
  auto* pending = new std::pair<std::shared_ptr<State>, Pending>(state_, Pending{valid_utf8(title), valid_utf8(body)});
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<std::pair<std::shared_ptr<State>, Pending>*>(data);
        p->first->enqueue(std::move(p->second));
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer data) { delete static_cast<std::pair<std::shared_ptr<State>, Pending>*>(data); });
  return {};
}

}  // namespace shell::gtk
