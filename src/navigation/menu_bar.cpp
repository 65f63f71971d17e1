#include "navigation/menu_bar.hpp"

#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "app/config.hpp"
#include "navigation/main_window_actions.hpp"
#include "window/external_links.hpp"

namespace voomi::navigation {

namespace {

using shell::Predefined;

// One entry of the menu table: an own item, a predefined item or a separator.
struct Entry {
  enum class Kind { Own, Predefined, Separator } kind;
  const char* id = nullptr;
  const char* label = nullptr;
  const char* accelerator = nullptr;
  Predefined predefined = Predefined::About;
};

constexpr Entry own(const char* id, const char* label, const char* accelerator = nullptr) {
  return {Entry::Kind::Own, id, label, accelerator};
}
constexpr Entry standard(Predefined kind) { return {Entry::Kind::Predefined, nullptr, nullptr, nullptr, kind}; }
constexpr Entry separator() { return {Entry::Kind::Separator}; }

struct SubmenuSpec {
  const char* title;
  std::vector<Entry> entries;
};

const std::vector<SubmenuSpec>& menu_table() {
  static const std::vector<SubmenuSpec> table = {
      {"Voomi",
       {standard(Predefined::About), separator(), own("settings", "Settings\u2026", "CmdOrCtrl+,"), separator(),
        standard(Predefined::Services), separator(), standard(Predefined::Hide), standard(Predefined::HideOthers),
        standard(Predefined::ShowAll), separator(), standard(Predefined::Quit)}},
      {"File",
       {own("new_task", "New Task", "CmdOrCtrl+N"), separator(), own("morning", "Morning Plan"),
        own("evening", "Evening Review"), separator(), standard(Predefined::CloseWindow)}},
      {"Edit",
       {standard(Predefined::Undo), standard(Predefined::Redo), separator(), standard(Predefined::Cut),
        standard(Predefined::Copy), standard(Predefined::Paste), standard(Predefined::SelectAll)}},
      {"View",
       {own("today", "Today", "CmdOrCtrl+1"), own("week", "Week", "CmdOrCtrl+2"), own("month", "Month", "CmdOrCtrl+3"),
        own("stats", "Statistics", "CmdOrCtrl+4"), separator(), own("reload", "Reload", "CmdOrCtrl+R"), separator(),
        standard(Predefined::Fullscreen)}},
      {"Window",
       {standard(Predefined::Minimize), standard(Predefined::Zoom), separator(),
        standard(Predefined::BringAllToFront)}},
      {"Help", {own("website", "Voomi Website"), own("support", "Voomi Support")}},
  };
  return table;
}

using Action = std::function<void(shell::AppHandle)>;

Action go_to(const char* route) {
  return [route](shell::AppHandle app) { navigate(app, route); };
}

// The site's own pages open in the default browser as they are: they are compiled in, not chosen
// by a page, so the scheme check of open_url does not apply. A refusal is ignored.
Action open_site_page(std::string app::Config::*address) {
  return [address](shell::AppHandle app) {
    if (const auto& config = app::config()) (void)window::open_externally(app, (*config).*address);
  };
}

const std::map<std::string, Action, std::less<>>& menu_actions() {
  static const std::map<std::string, Action, std::less<>> table = {
      {"today", go_to("/")},
      {"week", go_to("/week")},
      {"month", go_to("/month")},
      {"stats", go_to("/stats")},
      {"morning", go_to("/morning")},
      {"evening", go_to("/evening")},
      {"settings", go_to("/settings")},
      {"new_task", go_to("/task")},
      {"reload", reload_page},
      {"website", open_site_page(&app::Config::site_url)},
      {"support", open_site_page(&app::Config::support_url)},
      {"show", show_main_window},
  };
  return table;
}

}  // namespace

shell::Result<shell::Menu> build_menu_bar(shell::AppHandle) {
  std::vector<shell::MenuItem> submenus;
  for (const auto& spec : menu_table()) {
    std::vector<shell::MenuItem> items;
    for (const auto& entry : spec.entries) {
      switch (entry.kind) {
        case Entry::Kind::Own: {
          auto accelerator = entry.accelerator ? std::optional<std::string>(entry.accelerator) : std::nullopt;
          auto item = shell::own_item(entry.id, entry.label, true, accelerator);
          if (!item) return std::unexpected(item.error());
          items.push_back(std::move(*item));
          break;
        }
        case Entry::Kind::Predefined:
          items.push_back(shell::predefined_item(entry.predefined));
          break;
        case Entry::Kind::Separator:
          items.push_back(shell::separator());
          break;
      }
    }
    auto submenu = shell::submenu(spec.title, std::move(items));
    if (!submenu) return std::unexpected(submenu.error());
    submenus.push_back(std::move(*submenu));
  }
  return shell::menu_from(std::move(submenus));
}

// Exact ids first; only then the tray's task items by their prefix. Anything else does nothing.
void handle_menu_event(shell::AppHandle app, const std::string& id) {
  if (auto it = menu_actions().find(id); it != menu_actions().end()) {
    it->second(app);
  } else if (id.starts_with("task-")) {
    navigate(app, "/");
  }
}

}  // namespace voomi::navigation
