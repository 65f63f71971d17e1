#include "navigation/main_window_actions.hpp"

#include "window/main_window.hpp"

namespace voomi::navigation {

void show_main_window(shell::AppHandle app) {
  auto window = app.get_window(window::kMainWindowLabel);
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

void handle_window_event(shell::Window& window, shell::WindowEvent& event) {
  if (event.kind() != shell::WindowEventKind::CloseRequested || window.label() != window::kMainWindowLabel) return;
  event.prevent_close();
  (void)window.hide();
}

}  // namespace voomi::navigation
