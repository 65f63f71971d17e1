// The tray menu on the bus as com.canonical.dbusmenu.

#include "dbus_menu.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>

#include "dbus_menu_properties.hpp"

namespace shell::gtk {

namespace {

using namespace menu_properties;

constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr std::uint32_t kProtocolVersion = 3;

constexpr const char* kMenuXml = R"xml(
<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg name="revision" type="u"/>
      <arg name="parent" type="i"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg name="id" type="i"/>
      <arg name="timestamp" type="u"/>
    </signal>
  </interface>
</node>
)xml";

GDBusInterfaceInfo* menu_interface() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kMenuXml, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, kMenuInterface) : nullptr;
}

struct Activation {
  std::weak_ptr<DbusMenu*> menu;
  MenuItem what;
  DbusMenu::Activated* deliver;
};

// The ids of an array of them (ai), as the message holds them.
std::span<const std::int32_t> ids(GVariant* array) {
  gsize count = 0;
  const auto* values = static_cast<const std::int32_t*>(g_variant_get_fixed_array(array, &count, sizeof(std::int32_t)));
  return {values, values ? count : 0};
}

GVariant* id_array(const std::vector<std::int32_t>& values) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, values.data(), values.size(), sizeof(std::int32_t));
}

DbusMenu::MethodError unknown_id(std::int32_t id) {
  return {G_DBUS_ERROR_INVALID_ARGS, "no menu item has the id " + std::to_string(id)};
}

// The ids a group call named that name no item: each once, and never more of them than the menu
// has items, however many the caller sent.
class UnknownIds {
 public:
  explicit UnknownIds(std::size_t most) : most_(most) {}
  void note(std::int32_t id) {
    ++count_;
    if (listed_.size() < most_ && seen_.insert(id).second) listed_.push_back(id);
  }
  std::size_t count() const { return count_; }
  const std::vector<std::int32_t>& listed() const { return listed_; }

 private:
  std::size_t most_;
  std::size_t count_ = 0;
  std::unordered_set<std::int32_t> seen_;
  std::vector<std::int32_t> listed_;
};

}  // namespace

DbusMenu::DbusMenu(GDBusConnection* bus, std::string path, Activated on_activated)
    : bus_(bus ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr),
      path_(std::move(path)),
      on_activated_(std::move(on_activated)),
      rows_(1),
      alive_(std::make_shared<DbusMenu*>(this)) {}

DbusMenu::~DbusMenu() {
  *alive_ = nullptr;
  if (object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
  if (whole_layout_) g_variant_unref(whole_layout_);
  if (bus_) g_object_unref(bus_);
}

Status DbusMenu::start() {
  if (!bus_) return {};
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
         GDBusMethodInvocation* invocation,
         gpointer self) { static_cast<DbusMenu*>(self)->on_method(method, parameters, invocation); },
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
         gpointer self) -> GVariant* { return static_cast<DbusMenu*>(self)->property(name); },
      nullptr,
      {}};
  GError* error = nullptr;
  object_id_ = g_dbus_connection_register_object(bus_, path_.c_str(), menu_interface(), &vtable, this, nullptr, &error);
  if (!object_id_) {
    std::string message = std::string("the tray menu could not be exported: ") + (error ? error->message : "");
    g_clear_error(&error);
    return fail(message);
  }
  return {};
}

void DbusMenu::set_menu(const Menu& menu) {
  // The new items' ids follow the old ones', so that nothing still holding an old id reaches a new
  // item; after the largest id they start again from 1.
  const std::int64_t next = static_cast<std::int64_t>(first_id_) + static_cast<std::int64_t>(rows_.size()) - 1;
  rows_.assign(1, Row{});
  add_rows(0, menu.items);
  const bool fits = next + static_cast<std::int64_t>(rows_.size()) <= std::numeric_limits<std::int32_t>::max();
  first_id_ = fits ? static_cast<std::int32_t>(next) : 1;
  ++revision_;
  if (whole_layout_) g_variant_unref(std::exchange(whole_layout_, nullptr));
  if (object_id_)
    g_dbus_connection_emit_signal(bus_, nullptr, path_.c_str(), kMenuInterface, "LayoutUpdated",
                                  g_variant_new("(ui)", revision_, 0), nullptr);
}

std::optional<std::size_t> DbusMenu::row_of(std::int32_t id) const {
  if (id == 0) return 0;
  if (id < first_id_) return std::nullopt;
  const auto row = static_cast<std::size_t>(id - first_id_) + 1;
  if (row >= rows_.size()) return std::nullopt;
  return row;
}

std::int32_t DbusMenu::id_of(std::size_t row) const {
  return row == 0 ? 0 : first_id_ + static_cast<std::int32_t>(row - 1);
}

void DbusMenu::on_event(std::size_t at, const gchar* kind) {
  const Row& row = rows_[at];
  if (std::strcmp(kind, "clicked") != 0 || !row.enabled || !row.action) return;
  auto* queued = new Activation{alive_, *row.action, &on_activated_};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* activation = static_cast<Activation*>(data);
        if (auto menu = activation->menu.lock(); menu && *menu && *activation->deliver)
          (*activation->deliver)(activation->what);
        return G_SOURCE_REMOVE;
      },
      queued, [](gpointer data) { delete static_cast<Activation*>(data); });
}

void DbusMenu::on_method(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
  using Handler = Answer (DbusMenu::*)(GVariant*);
  static constexpr std::pair<std::string_view, Handler> kMethods[] = {
      {"GetLayout", &DbusMenu::get_layout},
      {"GetGroupProperties", &DbusMenu::get_group_properties},
      {"GetProperty", &DbusMenu::get_property},
      {"Event", &DbusMenu::event},
      {"EventGroup", &DbusMenu::event_group},
      {"AboutToShow", &DbusMenu::about_to_show},
      {"AboutToShowGroup", &DbusMenu::about_to_show_group},
  };
  // GDBus has checked the parameters against the interface's signatures before calling.
  const auto found =
      std::find_if(std::begin(kMethods), std::end(kMethods), [&](const auto& entry) { return entry.first == method; });
  const Answer answer =
      found == std::end(kMethods)
          ? std::unexpected(MethodError{G_DBUS_ERROR_UNKNOWN_METHOD, std::string("no method ") + method})
          : (this->*found->second)(parameters);
  if (!answer)
    return g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, answer.error().code,
                                                         answer.error().message.c_str());
  if (!*answer) return g_dbus_method_invocation_return_value(invocation, nullptr);
  GVariant* reply = g_variant_ref_sink(*answer);
  // A reply the bus would refuse would cost the program its connection.
  if (g_variant_get_size(reply) > kReplyLimit)
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_LIMITS_EXCEEDED,
                                          "the reply would be larger than %zu bytes", kReplyLimit);
  else
    g_dbus_method_invocation_return_value(invocation, reply);
  g_variant_unref(reply);
}

DbusMenu::Answer DbusMenu::get_layout(GVariant* parameters) {
  gint32 parent = 0, depth = 0;
  GVariant* names = nullptr;
  g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
  // What panels ask for after every change: the whole menu with every property.
  const bool every_name = g_variant_n_children(names) == 0;
  const unsigned wanted = wanted_properties(names);
  g_variant_unref(names);
  auto at = row_of(parent);
  if (!at) return std::unexpected(unknown_id(parent));
  GVariant* tree = nullptr;
  if (*at == 0 && depth < 0 && every_name) {
    if (!whole_layout_) whole_layout_ = g_variant_ref_sink(whole_layout());
    tree = whole_layout_;
  } else {
    tree = layout(*at, depth, wanted);
  }
  GVariant* reply[] = {g_variant_new_uint32(revision_), tree};
  return g_variant_new_tuple(reply, 2);
}

// Each item once, in the order first asked for; no ids ask for every item.
DbusMenu::Answer DbusMenu::get_group_properties(GVariant* parameters) {
  GVariant* asked = nullptr;
  GVariant* names = nullptr;
  g_variant_get(parameters, "(@ai@as)", &asked, &names);
  const unsigned wanted = wanted_properties(names);
  g_variant_unref(names);
  GVariantBuilder out;
  g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
  std::vector<bool> listed(rows_.size(), false);
  auto add = [&](std::size_t at) {
    if (listed[at]) return;
    listed[at] = true;
    GVariant* pair[] = {g_variant_new_int32(id_of(at)), properties(at, wanted)};
    g_variant_builder_add_value(&out, g_variant_new_tuple(pair, 2));
  };
  const auto list = ids(asked);
  if (list.empty())
    for (std::size_t at = 0; at < rows_.size(); ++at) add(at);
  for (std::int32_t id : list)
    if (auto at = row_of(id)) add(*at);
  g_variant_unref(asked);
  return g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&out));
}

DbusMenu::Answer DbusMenu::get_property(GVariant* parameters) {
  gint32 id = 0;
  const gchar* name = nullptr;
  g_variant_get(parameters, "(i&s)", &id, &name);
  auto at = row_of(id);
  if (!at) return std::unexpected(unknown_id(id));
  GVariant* found = nullptr;
  each_property(rows_[*at], *at == 0, property_of(name),
                [&](Property, const PropertyValue& value) { found = value_of(value); });
  if (!found)
    return std::unexpected(
        MethodError{G_DBUS_ERROR_INVALID_ARGS, "the menu item " + std::to_string(id) + " has no property " + name});
  return g_variant_new("(v)", found);
}

DbusMenu::Answer DbusMenu::event(GVariant* parameters) {
  gint32 id = 0;
  const gchar* kind = nullptr;
  g_variant_get(parameters, "(i&svu)", &id, &kind, nullptr, nullptr);
  auto at = row_of(id);
  if (!at) return std::unexpected(unknown_id(id));
  on_event(*at, kind);
  return nullptr;
}

// Each item is activated at most once a call, however many clicks for it the call holds.
DbusMenu::Answer DbusMenu::event_group(GVariant* parameters) {
  GVariant* events = g_variant_get_child_value(parameters, 0);
  std::vector<bool> clicked(rows_.size(), false);
  UnknownIds unknown(rows_.size());
  GVariantIter iter;
  g_variant_iter_init(&iter, events);
  gint32 id = 0;
  const gchar* kind = nullptr;
  std::size_t count = 0;
  while (g_variant_iter_next(&iter, "(i&svu)", &id, &kind, nullptr, nullptr)) {
    ++count;
    auto at = row_of(id);
    if (!at) {
      unknown.note(id);
    } else if (std::strcmp(kind, "clicked") != 0) {
      on_event(*at, kind);
    } else if (!clicked[*at]) {
      clicked[*at] = true;
      on_event(*at, kind);
    }
  }
  g_variant_unref(events);
  // The protocol's rule: an error only when no event named an item.
  if (count > 0 && unknown.count() == count) return std::unexpected(unknown_id(unknown.listed().front()));
  return g_variant_new("(@ai)", id_array(unknown.listed()));
}

DbusMenu::Answer DbusMenu::about_to_show(GVariant* parameters) {
  gint32 id = 0;
  g_variant_get(parameters, "(i)", &id);
  if (!row_of(id)) return std::unexpected(unknown_id(id));
  return g_variant_new("(b)", FALSE);
}

DbusMenu::Answer DbusMenu::about_to_show_group(GVariant* parameters) {
  GVariant* asked = g_variant_get_child_value(parameters, 0);
  UnknownIds unknown(rows_.size());
  for (std::int32_t id : ids(asked))
    if (!row_of(id)) unknown.note(id);
  g_variant_unref(asked);
  // The menu never changes on being shown: no item needs an update.
  return g_variant_new("(@ai@ai)", id_array({}), id_array(unknown.listed()));
}

GVariant* DbusMenu::property(const gchar* name) {
  const std::string p = name;
  if (p == "Version") return g_variant_new_uint32(kProtocolVersion);
  if (p == "TextDirection")
    return g_variant_new_string(gtk_widget_get_default_direction() == GTK_TEXT_DIR_RTL ? "rtl" : "ltr");
  if (p == "Status") return g_variant_new_string("normal");
  if (p == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  return nullptr;
}

}  // namespace shell::gtk
