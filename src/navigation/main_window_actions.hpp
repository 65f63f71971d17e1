#pragma once
// The ways native code brings the main window forward. Each looks the window up by its label at
// the moment of use and does nothing when it is not there; failures are absorbed.

#include "shell/app.hpp"
#include "shell/window.hpp"

namespace voomi::navigation {

// Un-minimises, shows and focuses the main window, each regardless of the one before.
void show_main_window(shell::AppHandle app);

// Closing the main window only hides it; the program keeps running until it is asked to quit.
void handle_window_event(shell::Window& window, shell::WindowEvent& event);

}  // namespace voomi::navigation
