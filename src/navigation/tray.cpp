#include "navigation/tray.hpp"

namespace voomi::navigation {

TrayMenu startup_tray_menu() { return TrayMenu{"", "Voomi", {}, std::nullopt, "New task", "Open Voomi", "Quit Voomi"}; }

shell::Result<shell::Menu> build_tray_menu(shell::AppHandle, const TrayMenu& menu) {
  std::vector<shell::MenuItem> items;
  auto add = [&](shell::Result<shell::MenuItem> item) -> shell::Status {
    if (!item) return std::unexpected(item.error());
    items.push_back(std::move(*item));
    return {};
  };
  if (auto ok = add(shell::own_item("heading", menu.heading, false)); !ok) return std::unexpected(ok.error());
  if (!menu.tasks.empty()) {
    items.push_back(shell::separator());
    for (std::size_t i = 0; i < menu.tasks.size(); ++i)
      if (auto ok = add(shell::own_item("task-" + std::to_string(i), menu.tasks[i], true)); !ok)
        return std::unexpected(ok.error());
    if (menu.more)
      if (auto ok = add(shell::own_item("task-more", *menu.more, true)); !ok) return std::unexpected(ok.error());
  }
  items.push_back(shell::separator());
  if (auto ok = add(shell::own_item("new_task", menu.new_task, true, "CmdOrCtrl+N")); !ok)
    return std::unexpected(ok.error());
  if (auto ok = add(shell::own_item("show", menu.open, true)); !ok) return std::unexpected(ok.error());
  items.push_back(shell::separator());
  items.push_back(shell::predefined_item(shell::Predefined::Quit, menu.quit));
  return shell::menu_from(std::move(items));
}

// The desktop's status-icon protocol joins here; until then the program runs without a tray icon
// and the tray commands find none.
shell::Status create_tray_icon(shell::AppHandle, shell::Menu) { return {}; }

}  // namespace voomi::navigation
