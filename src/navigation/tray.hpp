#pragma once
// The tray icon and its menu, built from what the page last sent.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/command_handler.hpp"
#include "shell/menu.hpp"
#include "shell/tray.hpp"

namespace voomi::navigation {

inline constexpr const char* kTrayId = "voomi-tray";

struct TrayMenu {
  std::string title;
  std::string heading;
  std::vector<std::string> tasks;
  std::optional<std::string> more;
  std::string new_task;  // JSON key "newTask"
  std::string open;
  std::string quit;
};

// The most tasks the menu shows. Every item costs the program and the desktop's panel time each
// time the page sends its list, and nobody scrolls through thousands of items: the tasks after
// these are left out, and the item after the tasks (the page's `more`, or "…" when it gave none)
// stands for them.
inline constexpr std::size_t kShownTasks = 10'000;

// What the tray shows before the page has sent anything.
TrayMenu startup_tray_menu();

shell::Result<shell::Menu> build_tray_menu(shell::AppHandle app, const TrayMenu& menu);

// A task label as the menu shows it: at most 48 characters (Unicode scalar values), longer ones
// cut to 47 and ended with "…".
std::string shorten_task_label(const std::string& label);

// Text with Unicode White_Space removed from both ends.
std::string trim_white_space(const std::string& text);

// The body of set_tray: replaces the tray's menu and title; no tray icon, no change.
shell::Reply set_tray(shell::AppHandle app, const TrayMenu& menu);

// Creates the tray icon "voomi-tray" from the embedded image (a template image), the tooltip
// "Voomi" and the given menu, which opens on a left click.
shell::Status create_tray_icon(shell::AppHandle app, shell::Menu menu);

// The tray icon's own events: releasing the right button over it shows the main window; every
// other event is left to the shell (a left click opens the menu).
void handle_tray_event(shell::AppHandle app, const shell::TrayEvent& event);

}  // namespace voomi::navigation
