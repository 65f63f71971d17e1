#pragma once
// The ways native code brings the main window forward and moves or reloads the web app. Each looks
// the window up by its label at the moment of use and does nothing when it is not there; failures
// are absorbed. They may be called from any thread: the shell carries the requests out on the main
// thread, in the order made.

#include <string>
#include <string_view>

#include "shell/app.hpp"
#include "shell/window.hpp"

namespace voomi::navigation {

// Un-minimises, shows and focuses the main window, each regardless of the one before.
void show_main_window(shell::AppHandle app);

// Shows the main window and moves the web app to `route` ("/week"): in place through the page's
// own window.__voomiNavigate when it has one, otherwise by loading the application address
// followed by the route.
void navigate(shell::AppHandle app, const std::string& route);

// Reloads the page in place; the window is left as it is (hidden, minimised or shown).
void reload_page(shell::AppHandle app);

// The script navigate hands to the web view: one conditional expression, without a trailing
// semicolon, in which the route and the application address are JSON string literals.
std::string navigation_script(std::string_view route, std::string_view app_url);

// Closing the main window only hides it; the program keeps running until it is asked to quit.
void handle_window_event(shell::Window& window, shell::WindowEvent& event);

}  // namespace voomi::navigation
