#include "menu_bar.hpp"

#include <array>
#include <cctype>
#include <optional>
#include <string_view>

#include "accelerator.hpp"
#include "mnemonics.hpp"
#include "predefined_items.hpp"

namespace shell::gtk {

namespace {

using detail::MnemonicRequest;
using detail::pick_mnemonics;

constexpr const char* kItemAction = "menu-item";
constexpr const char* kDisabledAction = "menu-disabled";

// Where a standard label's customary access key is: "Cu_t", "Select _All"; elsewhere the first
// free letter.
std::size_t access_key_of(Predefined kind) {
  if (kind == Predefined::Cut) return 2;
  if (kind == Predefined::SelectAll) return 7;
  return 0;
}

// The menus every desktop program has keep the access keys people know (Alt+F, Alt+E, Alt+V,
// Alt+W, Alt+H), whatever comes before them in the bar.
constexpr std::array<const char*, 5> kCustomaryMenus = {"File", "Edit", "View", "Window", "Help"};

std::string detailed_item_action(const std::string& id) {
  GVariant* target = g_variant_new_string(id.c_str());
  g_variant_ref_sink(target);
  gchar* name = g_action_print_detailed_name((std::string("app.") + kItemAction).c_str(), target);
  std::string result = name;
  g_free(name);
  g_variant_unref(target);
  return result;
}

// The label an item shows, and where its customary access key is; nothing for an item that this
// platform leaves out.
std::optional<MnemonicRequest> shown_label(const MenuItem& item, const std::string& product_name,
                                           std::string& storage) {
  if (const auto* own = std::get_if<OwnItem>(&item.value)) return MnemonicRequest{own->label, std::nullopt};
  if (const auto* sub = std::get_if<Submenu>(&item.value)) {
    for (const char* title : kCustomaryMenus)
      if (sub->title == title) return MnemonicRequest{sub->title, 0};
    return MnemonicRequest{sub->title, std::nullopt};
  }
  if (const auto* predefined = std::get_if<PredefinedItem>(&item.value)) {
    const auto& info = detail::predefined_info(predefined->kind);
    if (info.mac_only) return std::nullopt;
    if (predefined->label) return MnemonicRequest{*predefined->label, std::nullopt};
    storage = info.label;
    // As the desktop's own programs name them: "About Voomi", "Hide Voomi", "Quit Voomi".
    if (info.names_product) storage += " " + product_name;
    return MnemonicRequest{storage, access_key_of(predefined->kind)};
  }
  return std::nullopt;
}

}  // namespace

std::string with_access_key(std::string_view label, std::optional<std::size_t> key) {
  std::string out;
  out.reserve(label.size() + 1);
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (key && i == *key) out += '_';
    if (label[i] == '_') out += '_';
    out += label[i];
  }
  return out;
}

std::string gtk_key_name(const detail::Accelerator& accelerator) {
  static constexpr std::array<std::pair<detail::NamedKey, const char*>, 12> kNames = {{
      {detail::NamedKey::Space, "space"},
      {detail::NamedKey::Tab, "Tab"},
      {detail::NamedKey::Return, "Return"},
      {detail::NamedKey::Escape, "Escape"},
      {detail::NamedKey::Backspace, "BackSpace"},
      {detail::NamedKey::Delete, "Delete"},
      {detail::NamedKey::Up, "Up"},
      {detail::NamedKey::Down, "Down"},
      {detail::NamedKey::Left, "Left"},
      {detail::NamedKey::Right, "Right"},
      {detail::NamedKey::Home, "Home"},
      {detail::NamedKey::End, "End"},
  }};
  for (const auto& [named, name] : kNames)
    if (accelerator.named == named) return name;
  if (accelerator.function_key) return "F" + std::to_string(accelerator.function_key);
  const guint keyval =
      gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(static_cast<unsigned char>(accelerator.character))));
  const gchar* key = keyval == 0 || keyval == GDK_KEY_VoidSymbol ? nullptr : gdk_keyval_name(keyval);
  return key ? key : "";
}

// Built as text, without asking GTK: the menu bar is made while the application is built, before
// GTK has a display (and with it a keymap) to consult.
Result<std::string> gtk_accelerator(const std::string& accelerator) {
  auto parsed = detail::parse_accelerator(accelerator);
  if (!parsed) return std::unexpected(parsed.error());
  const std::string key = gtk_key_name(*parsed);
  if (key.empty()) return fail("invalid accelerator `" + accelerator + "`");
  std::string mods;
  if (parsed->cmd_or_ctrl || parsed->command || parsed->control) mods += "<Control>";
  if (parsed->alt) mods += "<Alt>";
  if (parsed->shift) mods += "<Shift>";
  if (parsed->super) mods += "<Super>";
  return mods + key;
}

MenuBar::MenuBar(std::string product_name, MenuActions actions)
    : product_name_(std::move(product_name)), actions_(std::move(actions)) {}

MenuBar::~MenuBar() {
  for (auto* model : models_) g_object_unref(model);
}

Result<GMenuModel*> MenuBar::model_for(const Menu& menu) {
  GMenu* root = g_menu_new();
  if (auto ok = fill(root, menu.items); !ok) {
    g_object_unref(root);
    return std::unexpected(ok.error());
  }
  models_.push_back(G_MENU_MODEL(root));
  return G_MENU_MODEL(root);
}

// Separators become section boundaries, as GMenu expresses them. The items of one menu (all its
// sections) get access keys that none of them shares.
Status MenuBar::fill(GMenu* menu, const std::vector<MenuItem>& items) {
  std::vector<std::string> storage(items.size());
  std::vector<MnemonicRequest> requests;
  std::vector<std::optional<std::size_t>> request_of(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (auto request = shown_label(items[i], product_name_, storage[i])) {
      request_of[i] = requests.size();
      requests.push_back(*request);
    }
  }
  const auto keys = pick_mnemonics(requests);
  bool has_separator = false;
  for (const auto& item : items) has_separator |= std::holds_alternative<Separator>(item.value);
  std::vector<GMenu*> sections;
  GMenu* section = has_separator ? g_menu_new() : menu;
  if (has_separator) sections.push_back(section);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    if (std::holds_alternative<Separator>(item.value)) {
      section = g_menu_new();
      sections.push_back(section);
      continue;
    }
    if (!request_of[i]) continue;  // no counterpart here
    const std::string label = with_access_key(requests[*request_of[i]].label, keys[*request_of[i]]);
    if (auto ok = append(section, item, label); !ok) {
      for (auto* s : sections) g_object_unref(s);
      return ok;
    }
  }
  for (auto* s : sections) {
    if (g_menu_model_get_n_items(G_MENU_MODEL(s)) > 0) g_menu_append_section(menu, nullptr, G_MENU_MODEL(s));
    g_object_unref(s);
  }
  return {};
}

Status MenuBar::append(GMenu* section, const MenuItem& item, const std::string& label) {
  if (const auto* own = std::get_if<OwnItem>(&item.value)) {
    GMenuItem* entry = g_menu_item_new(label.c_str(), nullptr);
    if (own->enabled) {
      g_menu_item_set_action_and_target_value(entry, (std::string("app.") + kItemAction).c_str(),
                                              g_variant_new_string(own->id.c_str()));
    } else {
      g_menu_item_set_action_and_target_value(entry, (std::string("app.") + kDisabledAction).c_str(), nullptr);
    }
    if (own->accelerator) {
      auto accel = gtk_accelerator(*own->accelerator);
      if (!accel) {
        g_object_unref(entry);
        return std::unexpected(accel.error());
      }
      accels_.emplace_back(detailed_item_action(own->id), *accel);
    }
    g_menu_append_item(section, entry);
    g_object_unref(entry);
  } else if (const auto* predefined = std::get_if<PredefinedItem>(&item.value)) {
    const auto& info = detail::predefined_info(predefined->kind);
    GMenuItem* entry = g_menu_item_new(label.c_str(), (std::string("app.") + info.name).c_str());
    if (info.accelerator) {
      auto accel = gtk_accelerator(info.accelerator);
      if (!accel) {
        g_object_unref(entry);
        return std::unexpected(accel.error());
      }
      accels_.emplace_back(std::string("app.") + info.name, *accel);
    }
    g_menu_append_item(section, entry);
    g_object_unref(entry);
  } else if (const auto* sub = std::get_if<Submenu>(&item.value)) {
    GMenu* child = g_menu_new();
    if (auto ok = fill(child, sub->items); !ok) {
      g_object_unref(child);
      return ok;
    }
    g_menu_append_submenu(section, label.c_str(), G_MENU_MODEL(child));
    g_object_unref(child);
  }
  return {};
}

namespace {

struct ActionTarget {
  MenuActions* actions;
  Predefined kind;
};

void activate_item(GSimpleAction*, GVariant* parameter, gpointer data) {
  auto* actions = static_cast<MenuActions*>(data);
  if (parameter && actions->on_item) actions->on_item(g_variant_get_string(parameter, nullptr));
}

void activate_predefined(GSimpleAction*, GVariant*, gpointer data) {
  auto* target = static_cast<ActionTarget*>(data);
  if (target->actions->on_predefined) target->actions->on_predefined(target->kind);
}

}  // namespace

void MenuBar::install(GtkApplication* app) {
  auto add = [app](GSimpleAction* action) {
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action));
    g_object_unref(action);
  };
  if (!g_action_map_lookup_action(G_ACTION_MAP(app), kItemAction)) {
    GSimpleAction* item = g_simple_action_new(kItemAction, G_VARIANT_TYPE_STRING);
    g_signal_connect(item, "activate", G_CALLBACK(activate_item), &actions_);
    add(item);
    GSimpleAction* disabled = g_simple_action_new(kDisabledAction, nullptr);
    g_simple_action_set_enabled(disabled, FALSE);
    add(disabled);
    for (const auto& info : detail::kPredefinedItems) {
      if (info.mac_only) continue;
      GSimpleAction* action = g_simple_action_new(info.name, nullptr);
      auto* target = new ActionTarget{&actions_, info.kind};
      g_signal_connect_data(
          action, "activate", G_CALLBACK(activate_predefined), target,
          [](gpointer data, GClosure*) { delete static_cast<ActionTarget*>(data); }, static_cast<GConnectFlags>(0));
      add(action);
    }
  }
  for (const auto& [action, accel] : accels_) {
    const gchar* accels[] = {accel.c_str(), nullptr};
    gtk_application_set_accels_for_action(app, action.c_str(), accels);
  }
}

}  // namespace shell::gtk
