#pragma once

#include <string>

#include "shell/app.hpp"

namespace voomi::window {

inline constexpr const char* kMainWindowLabel = "main";

// The main window's settings, with the prepared injected script and the web view's policies.
shell::WindowOptions main_window_options(shell::AppHandle app, const std::string& injected_script);

// Creates the one window of the program, showing the startup page.
shell::Result<shell::Window> create_main_window(shell::AppHandle app, const std::string& injected_script);

}  // namespace voomi::window
