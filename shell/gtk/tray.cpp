// The tray icon as a StatusNotifierItem with a D-Bus menu.

#include "tray.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <atomic>
#include <utility>

#include "menu_bar.hpp"

namespace shell::gtk {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

constexpr const char* kItemXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <property name="XAyatanaLabelGuide" type="s" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
    <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
  </interface>
</node>
)xml";

GDBusInterfaceInfo* item_interface() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

// A process may show more than one item; each needs a name of its own.
std::string next_bus_name() {
  static std::atomic<int> count{0};
  return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

GVariant* pixmaps(const Pixmap* pixmap) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  if (pixmap && !pixmap->argb.empty()) {
    GVariant* bytes =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap->argb.data(), pixmap->argb.size(), sizeof(std::uint8_t));
    g_variant_builder_add(&builder, "(ii@ay)", pixmap->width, pixmap->height, bytes);
  }
  return g_variant_builder_end(&builder);
}

// "CmdOrCtrl+N" as the menu protocol's shortcut: [["Control", "n"]].
GVariant* shortcut(const std::string& accelerator) {
  auto gtk_form = gtk_accelerator(accelerator);
  if (!gtk_form) return nullptr;
  guint key = 0;
  GdkModifierType mods{};
  gtk_accelerator_parse(gtk_form->c_str(), &key, &mods);
  const gchar* key_name = key ? gdk_keyval_name(key) : nullptr;
  if (!key_name) return nullptr;
  GVariantBuilder keys;
  g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
  if (mods & GDK_CONTROL_MASK) g_variant_builder_add(&keys, "s", "Control");
  if (mods & GDK_MOD1_MASK) g_variant_builder_add(&keys, "s", "Alt");
  if (mods & GDK_SHIFT_MASK) g_variant_builder_add(&keys, "s", "Shift");
  if (mods & (GDK_SUPER_MASK | GDK_MOD4_MASK)) g_variant_builder_add(&keys, "s", "Super");
  g_variant_builder_add(&keys, "s", key_name);
  GVariantBuilder all;
  g_variant_builder_init(&all, G_VARIANT_TYPE("aas"));
  g_variant_builder_add_value(&all, g_variant_builder_end(&keys));
  return g_variant_builder_end(&all);
}

const char* predefined_label(Predefined kind) {
  switch (kind) {
    case Predefined::Quit:
      return "Quit";
    case Predefined::About:
      return "About";
    case Predefined::CloseWindow:
      return "Close Window";
    case Predefined::Minimize:
      return "Minimize";
    case Predefined::Hide:
      return "Hide";
    default:
      return nullptr;  // the standard items of the editing and window menus mean nothing here
  }
}

// The menu protocol reads an underscore as the mark of an access key; a label is shown as given,
// so each of its underscores is doubled.
std::string menu_label(const std::string& text) {
  std::string label;
  label.reserve(text.size());
  for (char c : text) {
    label += c;
    if (c == '_') label += '_';
  }
  return label;
}

void set_label(DbusmenuMenuitem* entry, const std::string& text) {
  dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_LABEL, menu_label(text).c_str());
}

struct Activation {
  std::weak_ptr<StatusNotifierItem*> item;
  MenuItem what;
};

// Activations are carried out once the menu library has finished with the event that caused
// them, so that an action may replace the menu it came from.
void on_item_activated(DbusmenuMenuitem*, guint, gpointer connected) {
  auto* queued = new Activation(*static_cast<Activation*>(connected));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* activation = static_cast<Activation*>(data);
        if (auto item = activation->item.lock(); item && *item) (*item)->on_activated(activation->what);
        return G_SOURCE_REMOVE;
      },
      queued, [](gpointer data) { delete static_cast<Activation*>(data); });
}

void connect_activation(DbusmenuMenuitem* entry, const std::shared_ptr<StatusNotifierItem*>& alive,
                        const MenuItem& item) {
  g_signal_connect_data(
      entry, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item_activated), new Activation{alive, item},
      [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, static_cast<GConnectFlags>(0));
}

// Appends the items to `parent`; separators, own items, predefined items and submenus.
// Items are added from the last to the first: the library keeps children in a list, to whose front
// adding costs the same however long it is.
void fill(DbusmenuMenuitem* parent, const std::vector<MenuItem>& items,
          const std::shared_ptr<StatusNotifierItem*>& alive) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const MenuItem& item = *it;
    DbusmenuMenuitem* entry = dbusmenu_menuitem_new();
    if (std::holds_alternative<Separator>(item.value)) {
      dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
    } else if (const auto* own = std::get_if<OwnItem>(&item.value)) {
      set_label(entry, own->label);
      if (!own->enabled) dbusmenu_menuitem_property_set_bool(entry, DBUSMENU_MENUITEM_PROP_ENABLED, FALSE);
      if (own->accelerator)
        if (GVariant* keys = shortcut(*own->accelerator))
          dbusmenu_menuitem_property_set_variant(entry, DBUSMENU_MENUITEM_PROP_SHORTCUT, keys);
      // A disabled item cannot be chosen, whatever a client sends.
      if (own->enabled) connect_activation(entry, alive, item);
    } else if (const auto* predefined = std::get_if<PredefinedItem>(&item.value)) {
      const char* standard = predefined_label(predefined->kind);
      if (!standard) {
        g_object_unref(entry);
        continue;
      }
      set_label(entry, predefined->label.value_or(standard));
      connect_activation(entry, alive, item);
    } else if (const auto* sub = std::get_if<Submenu>(&item.value)) {
      set_label(entry, sub->title);
      dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY, "submenu");
      fill(entry, sub->items, alive);
    }
    dbusmenu_menuitem_child_prepend(parent, entry);
    g_object_unref(entry);  // the parent holds it
  }
}

}  // namespace

Result<Pixmap> pixmap_from_png(const std::vector<std::uint8_t>& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return fail("invalid image: no PNG decoder");
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) && gdk_pixbuf_loader_close(loader, &error);
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!pixbuf) {
    std::string message = std::string("invalid image: ") + (error ? error->message : "not a PNG file");
    g_clear_error(&error);
    if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return fail(message);
  }
  Pixmap pixmap;
  pixmap.width = gdk_pixbuf_get_width(pixbuf);
  pixmap.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  pixmap.argb.reserve(static_cast<std::size_t>(pixmap.width) * pixmap.height * 4);
  for (int y = 0; y < pixmap.height; ++y) {
    const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < pixmap.width; ++x) {
      const guchar* p = row + x * channels;
      pixmap.argb.insert(pixmap.argb.end(), {static_cast<std::uint8_t>(alpha ? p[3] : 255), p[0], p[1], p[2]});
    }
  }
  g_object_unref(loader);
  return pixmap;
}

StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, const TrayOptions& options, TrayCallbacks callbacks)
    : bus_(bus ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr),
      options_(options),
      callbacks_(std::move(callbacks)),
      bus_name_(next_bus_name()),
      alive_(std::make_shared<StatusNotifierItem*>(this)) {}

Result<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::create(GDBusConnection* bus, const TrayOptions& options,
                                                                       TrayCallbacks callbacks) {
  auto pixmap = pixmap_from_png(options.icon.png);
  if (!pixmap) return std::unexpected(pixmap.error());
  std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem(bus, options, std::move(callbacks)));
  item->pixmap_ = std::move(*pixmap);
  if (auto ok = item->set_menu(options.menu); !ok) return std::unexpected(ok.error());
  if (auto ok = item->start(); !ok) return std::unexpected(ok.error());
  return item;
}

StatusNotifierItem::~StatusNotifierItem() {
  *alive_ = nullptr;
  if (watch_id_) g_bus_unwatch_name(watch_id_);
  if (owner_id_) g_bus_unown_name(owner_id_);
  if (object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
  if (server_) g_object_unref(server_);
  if (root_) g_object_unref(root_);
  if (bus_) g_object_unref(bus_);
}

Status StatusNotifierItem::start() {
  if (!bus_) return {};
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
         GDBusMethodInvocation* invocation,
         gpointer self) { static_cast<StatusNotifierItem*>(self)->on_method(method, parameters, invocation); },
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
         gpointer self) -> GVariant* { return static_cast<StatusNotifierItem*>(self)->property(name); },
      nullptr,
      {}};
  GError* error = nullptr;
  object_id_ = g_dbus_connection_register_object(bus_, kItemPath, item_interface(), &vtable, this, nullptr, &error);
  if (!object_id_) {
    std::string message = std::string("the tray icon could not be exported: ") + (error ? error->message : "");
    g_clear_error(&error);
    return fail(message);
  }
  server_ = dbusmenu_server_new(kMenuPath);
  dbusmenu_server_set_root(server_, root_);

  owner_id_ = g_bus_own_name_on_connection(
      bus_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer self) { static_cast<StatusNotifierItem*>(self)->on_name_acquired(); },
      [](GDBusConnection*, const gchar*, gpointer self) { static_cast<StatusNotifierItem*>(self)->on_name_lost(); },
      this, nullptr);
  watch_id_ = g_bus_watch_name_on_connection(
      bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
        static_cast<StatusNotifierItem*>(self)->on_watcher_appeared();
      },
      [](GDBusConnection*, const gchar*, gpointer self) {
        static_cast<StatusNotifierItem*>(self)->on_watcher_vanished();
      },
      this, nullptr);
  return {};
}

void StatusNotifierItem::on_name_acquired() {
  name_acquired_ = true;
  register_with_watcher();
}

// A watcher that appears later, or comes back after a restart, is told about the item again.
void StatusNotifierItem::on_watcher_appeared() {
  watcher_present_ = true;
  register_with_watcher();
}

void StatusNotifierItem::on_name_lost() { name_acquired_ = false; }

void StatusNotifierItem::on_watcher_vanished() { watcher_present_ = false; }

void StatusNotifierItem::register_with_watcher() {
  if (!name_acquired_ || !watcher_present_) return;
  // Nobody waits for the answer: a watcher that refuses leaves the program as it is without one.
  g_dbus_connection_call(bus_, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                         nullptr);
}

void StatusNotifierItem::on_method(const gchar* method, GVariant*, GDBusMethodInvocation* invocation) {
  // Answer first: the handler may show a window, which should not keep the panel waiting.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  auto click = [this](MouseButton button) {
    if (callbacks_.on_event) callbacks_.on_event(TrayEvent{TrayEventKind::Click, button, ButtonState::Up});
  };
  const std::string name = method;
  if (name == "Activate")
    click(MouseButton::Left);
  else if (name == "SecondaryActivate")
    click(MouseButton::Middle);
  else if (name == "ContextMenu")
    click(MouseButton::Right);
}

GVariant* StatusNotifierItem::property(const gchar* name) {
  const std::string p = name;
  if (p == "Category") return g_variant_new_string("ApplicationStatus");
  if (p == "Id") return g_variant_new_string(options_.id.c_str());
  if (p == "Title") return g_variant_new_string(options_.tooltip.c_str());
  if (p == "Status") return g_variant_new_string("Active");
  if (p == "WindowId") return g_variant_new_int32(0);
  if (p == "IconPixmap") return pixmaps(&pixmap_);
  if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap") return pixmaps(nullptr);
  if (p == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", pixmaps(nullptr), options_.tooltip.c_str(), "");
  if (p == "ItemIsMenu") return g_variant_new_boolean(options_.menu_on_left_click);
  if (p == "Menu") return g_variant_new_object_path(kMenuPath);
  if (p == "XAyatanaLabel") return g_variant_new_string(label_.c_str());
  // IconThemePath, IconName, OverlayIconName, AttentionIconName, AttentionMovieName,
  // XAyatanaLabelGuide: empty.
  return g_variant_new_string("");
}

void StatusNotifierItem::emit(const char* signal, GVariant* parameters) {
  if (!bus_) {
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, kItemInterface, signal, parameters, nullptr);
}

Status StatusNotifierItem::set_menu(const Menu& menu) {
  DbusmenuMenuitem* root = dbusmenu_menuitem_new();
  dbusmenu_menuitem_set_root(root, TRUE);
  fill(root, menu.items, alive_);
  if (server_) dbusmenu_server_set_root(server_, root);
  if (root_) g_object_unref(root_);
  root_ = root;
  return {};
}

Status StatusNotifierItem::set_title(const std::optional<std::string>& title) {
  std::string label = title.value_or("");
  if (label == label_) return {};
  label_ = std::move(label);
  emit("XAyatanaNewLabel", g_variant_new("(ss)", label_.c_str(), ""));
  return {};
}

void StatusNotifierItem::on_activated(const MenuItem& item) {
  if (const auto* own = std::get_if<OwnItem>(&item.value)) {
    if (callbacks_.on_item) callbacks_.on_item(own->id);
  } else if (const auto* predefined = std::get_if<PredefinedItem>(&item.value)) {
    if (callbacks_.on_predefined) callbacks_.on_predefined(predefined->kind);
  }
}

}  // namespace shell::gtk
