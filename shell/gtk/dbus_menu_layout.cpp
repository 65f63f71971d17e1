// The tray menu's rows, built from a menu, and the layout and properties a panel asks for, written
// from the one description of what a row shows (dbus_menu_properties.hpp).

#include <gtk/gtk.h>

#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>
#include <variant>

#include "dbus_menu.hpp"
#include "dbus_menu_properties.hpp"
#include "menu_bar.hpp"
#include "predefined_items.hpp"

namespace shell::gtk {

namespace menu_properties {

namespace {

// The protocol's form of a shortcut: a list of key combinations, here the one, [["Control", "n"]].
GVariant* shortcut_value(const std::vector<std::string>& keys) {
  GVariantBuilder combination;
  g_variant_builder_init(&combination, G_VARIANT_TYPE("as"));
  for (const auto& key : keys) g_variant_builder_add(&combination, "s", key.c_str());
  GVariantBuilder all;
  g_variant_builder_init(&all, G_VARIANT_TYPE("aas"));
  g_variant_builder_add_value(&all, g_variant_builder_end(&combination));
  return g_variant_builder_end(&all);
}

}  // namespace

const char* name_of(Property property) {
  for (const auto& known : kPropertyNames)
    if (known.property == property) return known.name;
  return "";
}

unsigned property_of(const char* name) {
  for (const auto& known : kPropertyNames)
    if (std::strcmp(known.name, name) == 0) return known.property;
  return 0;
}

unsigned wanted_properties(GVariant* names) {
  if (g_variant_n_children(names) == 0) return kEveryProperty;
  unsigned wanted = 0;
  GVariantIter iter;
  const gchar* name = nullptr;
  g_variant_iter_init(&iter, names);
  while (g_variant_iter_next(&iter, "&s", &name)) wanted |= property_of(name);
  return wanted;
}

GVariant* value_of(const PropertyValue& value) {
  if (const auto* text = std::get_if<std::string_view>(&value)) return g_variant_new_string(std::string(*text).c_str());
  if (const auto* flag = std::get_if<bool>(&value)) return g_variant_new_boolean(*flag);
  return shortcut_value(*std::get<const std::vector<std::string>*>(value));
}

}  // namespace menu_properties

namespace {

using namespace menu_properties;

// "CmdOrCtrl+N" as the protocol's shortcut keys: "Control", "n"; none for an accelerator GTK
// has no key for.
std::vector<std::string> shortcut_keys(const std::string& accelerator) {
  auto parsed = detail::parse_accelerator(accelerator);
  if (!parsed) return {};
  std::string key = gtk_key_name(*parsed);
  if (key.empty()) return {};
  std::vector<std::string> keys;
  if (parsed->cmd_or_ctrl || parsed->command || parsed->control) keys.emplace_back("Control");
  if (parsed->alt) keys.emplace_back("Alt");
  if (parsed->shift) keys.emplace_back("Shift");
  if (parsed->super) keys.emplace_back("Super");
  keys.push_back(std::move(key));
  return keys;
}

// The standard items a tray menu shows; those of the editing and window menus mean nothing here.
const char* predefined_label(Predefined kind) {
  switch (kind) {
    case Predefined::Quit:
    case Predefined::About:
    case Predefined::CloseWindow:
    case Predefined::Minimize:
    case Predefined::Hide:
      return detail::predefined_info(kind).label;
    default:
      return nullptr;
  }
}

// GVariant's serialised form (GLib's "GVariant Serialisation Format"), for the layout's types:
// values are aligned to their type's alignment within their container (8 for the containers here,
// which therefore start at offsets that are multiples of 8 from the buffer's start); a variable-size
// array ends with the end offset of each element, a tuple or dictionary entry with the end offset
// of each variable-size member but the last; offsets are little-endian, all of the smallest size
// that can hold the container's whole length, offsets included.
class Serialiser {
 public:
  std::vector<std::uint8_t> bytes;

  std::size_t at() const { return bytes.size(); }
  void align8() { bytes.resize((bytes.size() + 7) & ~std::size_t{7}, 0); }
  void raw(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  void string(std::string_view text) {
    raw(text.data(), text.size());
    bytes.push_back(0);
  }
  void int32(std::int32_t value) { raw(&value, sizeof value); }
  // A variant's child has been written: its type follows a zero byte.
  void end_variant(const char* type) {
    bytes.push_back(0);
    raw(type, std::strlen(type));
  }
  // Ends the container that began at `start` with the given end offsets (relative to `start`).
  void frame(std::size_t start, const std::size_t* ends, std::size_t count) {
    if (count == 0) return;
    const std::size_t body = at() - start;
    std::size_t width = 8;
    if (body + count <= 0xFF)
      width = 1;
    else if (body + 2 * count <= 0xFFFF)
      width = 2;
    else if (body + 4 * count <= 0xFFFFFFFFu)
      width = 4;
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t b = 0; b < width; ++b) bytes.push_back(static_cast<std::uint8_t>(ends[i] >> (8 * b)));
  }
  // A dictionary entry {sv} at a multiple of 8; `value` writes the variant's child.
  template <class Value>
  void entry(const char* key, const char* type, Value value) {
    const std::size_t start = at();
    raw(key, std::strlen(key) + 1);
    const std::size_t key_end = at() - start;
    align8();
    value();
    end_variant(type);
    frame(start, &key_end, 1);
  }
};

}  // namespace

// Labels are shown as given: the protocol reads an underscore as the mark of an access key, so
// each of theirs is doubled and none is marked.
void DbusMenu::add_rows(std::size_t parent, const std::vector<MenuItem>& items) {
  for (const auto& item : items) {
    Row row;
    if (std::holds_alternative<Separator>(item.value)) {
      row.separator = true;
    } else if (const auto* own = std::get_if<OwnItem>(&item.value)) {
      row.label = with_access_key(own->label, std::nullopt);
      row.enabled = own->enabled;
      if (own->accelerator) row.shortcut = shortcut_keys(*own->accelerator);
      // A disabled item cannot be chosen, whatever a client sends.
      if (own->enabled) row.action = item;
    } else if (const auto* predefined = std::get_if<PredefinedItem>(&item.value)) {
      const char* standard = predefined_label(predefined->kind);
      if (!standard) continue;
      row.label = with_access_key(predefined->label.value_or(standard), std::nullopt);
      row.action = item;
    } else if (const auto* sub = std::get_if<Submenu>(&item.value)) {
      row.label = with_access_key(sub->title, std::nullopt);
      row.submenu = true;
    }
    const std::size_t at = rows_.size();
    rows_[parent].children.push_back(at);
    rows_.push_back(std::move(row));
    if (const auto* sub = std::get_if<Submenu>(&item.value)) add_rows(at, sub->items);
  }
}

GVariant* DbusMenu::properties(std::size_t at, unsigned wanted) const {
  GVariant* entries[std::size(kPropertyNames)];
  std::size_t count = 0;
  each_property(rows_[at], at == 0, wanted, [&](Property property, const PropertyValue& value) {
    entries[count++] =
        g_variant_new_dict_entry(g_variant_new_string(name_of(property)), g_variant_new_variant(value_of(value)));
  });
  return g_variant_new_array(G_VARIANT_TYPE("{sv}"), entries, count);
}

// The node of a row and, down to `depth` levels (all of them when negative), its children.
GVariant* DbusMenu::layout(std::size_t at, int depth, unsigned wanted) const {
  std::vector<GVariant*> children;
  if (depth != 0) {
    children.reserve(rows_[at].children.size());
    for (std::size_t child : rows_[at].children)
      children.push_back(g_variant_new_variant(layout(child, depth < 0 ? depth : depth - 1, wanted)));
  }
  GVariant* node[] = {g_variant_new_int32(id_of(at)), properties(at, wanted),
                      g_variant_new_array(G_VARIANT_TYPE_VARIANT, children.data(), children.size())};
  return g_variant_new_tuple(node, 3);
}

GVariant* DbusMenu::whole_layout() const {
  Serialiser out;
  out.bytes.reserve(rows_.size() * 96);
  // One node (ia{sv}av), starting at a multiple of 8.
  auto node = [&](auto& self, std::size_t at) -> void {
    const Row& row = rows_[at];
    const std::size_t start = out.at();
    out.int32(id_of(at));
    out.align8();
    // a{sv}: the row's properties, by the same description as properties().
    const std::size_t props = out.at();
    std::size_t ends[std::size(kPropertyNames)];
    std::size_t count = 0;
    each_property(row, at == 0, kEveryProperty, [&](Property property, const PropertyValue& value) {
      out.align8();
      if (const auto* text = std::get_if<std::string_view>(&value)) {
        out.entry(name_of(property), "s", [&] { out.string(*text); });
      } else if (const auto* flag = std::get_if<bool>(&value)) {
        out.entry(name_of(property), "b", [&] { out.bytes.push_back(*flag ? 1 : 0); });
      } else {
        GVariant* keys = g_variant_ref_sink(value_of(value));
        out.entry(name_of(property), "aas", [&] { out.raw(g_variant_get_data(keys), g_variant_get_size(keys)); });
        g_variant_unref(keys);
      }
      ends[count++] = out.at() - props;
    });
    out.frame(props, ends, count);
    const std::size_t props_end = out.at() - start;
    // av: each child a variant of its node.
    out.align8();
    const std::size_t children = out.at();
    std::vector<std::size_t> child_ends;
    child_ends.reserve(row.children.size());
    for (std::size_t child : row.children) {
      out.align8();
      self(self, child);
      out.end_variant("(ia{sv}av)");
      child_ends.push_back(out.at() - children);
    }
    out.frame(children, child_ends.data(), child_ends.size());
    out.frame(start, &props_end, 1);
  };
  node(node, 0);
  GBytes* bytes = g_bytes_new(out.bytes.data(), out.bytes.size());
  GVariant* layout = g_variant_new_from_bytes(G_VARIANT_TYPE("(ia{sv}av)"), bytes, TRUE);
  g_bytes_unref(bytes);
  return layout;
}

}  // namespace shell::gtk
