#pragma once
// The properties a row of the tray menu shows, as the exporter (dbus_menu.cpp) and the layout
// writers (dbus_menu_layout.cpp) both read them.

#include <gio/gio.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dbus_menu.hpp"

namespace shell::gtk::menu_properties {

// The item properties the menu shows, as bits of a set: what a client's list of property names
// asks for (an empty list asks for all of them; names the menu never shows ask for nothing).
enum Property : unsigned {
  kType = 1u << 0,
  kLabel = 1u << 1,
  kEnabled = 1u << 2,
  kShortcut = 1u << 3,
  kChildrenDisplay = 1u << 4,
  kEveryProperty = (1u << 5) - 1,
};

struct PropertyName {
  Property property;
  const char* name;
};
inline constexpr PropertyName kPropertyNames[] = {
    {kType, "type"},
    {kLabel, "label"},
    {kEnabled, "enabled"},
    {kShortcut, "shortcut"},
    {kChildrenDisplay, "children-display"},
};

const char* name_of(Property property);
unsigned property_of(const char* name);
// Read once per call, so that a long list of names costs its length and no more.
unsigned wanted_properties(GVariant* names);

// One shown property of a row: its value is text, a flag or shortcut keys.
using PropertyValue = std::variant<std::string_view, bool, const std::vector<std::string>*>;

// The one description of what a row shows, which both layout writers and every property answer
// follow: the properties that differ from the protocol's defaults (a visible, enabled, standard
// item without label, icon or shortcut), in this order, those of `wanted` only.
template <class Visit>
void each_property(const DbusMenu::Row& row, bool root, unsigned wanted, Visit&& visit) {
  auto show = [&](Property property, PropertyValue value) {
    if (wanted & property) visit(property, value);
  };
  if (row.separator) {
    show(kType, std::string_view("separator"));
  } else if (!root) {
    show(kLabel, std::string_view(row.label));
    if (!row.enabled) show(kEnabled, false);
    if (!row.shortcut.empty()) show(kShortcut, &row.shortcut);
  }
  if (root || row.submenu) show(kChildrenDisplay, std::string_view("submenu"));
}

GVariant* value_of(const PropertyValue& value);

}  // namespace shell::gtk::menu_properties
