#include "notifications.hpp"

namespace shell::gtk {

namespace {

struct Pending {
  GApplication* app;  // a reference of its own
  std::string title;
  std::string body;
};

// Page text reaches D-Bus as strings, which must be valid UTF-8.
std::string valid_utf8(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

// On the main thread. Every notification gets an id of its own, unique across runs too, so that
// none replaces another (the desktop may keep notifications from an earlier run).
void send(const Pending& pending) {
  if (!g_application_get_is_registered(pending.app)) return;
  GNotification* notification = g_notification_new(pending.title.c_str());
  g_notification_set_body(notification, pending.body.c_str());
  gchar* id = g_dbus_generate_guid();
  g_application_send_notification(pending.app, id, notification);
  g_free(id);
  g_object_unref(notification);
}

}  // namespace

GioNotifications::GioNotifications(GApplication* app) : app_(G_APPLICATION(g_object_ref(app))) {}

GioNotifications::~GioNotifications() { g_object_unref(app_); }

Status GioNotifications::show(const std::string& title, const std::string& body) {
  auto* pending = new Pending{G_APPLICATION(g_object_ref(app_)), valid_utf8(title), valid_utf8(body)};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        send(*static_cast<Pending*>(data));
        return G_SOURCE_REMOVE;
      },
      pending,
      [](gpointer data) {
        auto* done = static_cast<Pending*>(data);
        g_object_unref(done->app);
        delete done;
      });
  return {};
}

}  // namespace shell::gtk
