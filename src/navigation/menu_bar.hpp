#pragma once

#include <string>

#include "shell/app.hpp"
#include "shell/menu.hpp"

namespace voomi::navigation {

// The application menu: Voomi, File, Edit, View, Window, Help.
shell::Result<shell::Menu> build_menu_bar(shell::AppHandle app);

// Turns the id of any activated menu item (menu bar or tray menu) into its action.
void handle_menu_event(shell::AppHandle app, const std::string& id);

}  // namespace voomi::navigation
