#include "navigation/main_window_actions.hpp"

#include <nlohmann/json.hpp>

#include "app/config.hpp"
#include "window/main_window.hpp"

namespace voomi::navigation {

namespace {

// A JSON string literal; bytes that are not UTF-8 become U+FFFD rather than an exception.
std::string json_string(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void show_main_window(shell::AppHandle app) {
  auto window = app.get_window(window::kMainWindowLabel);
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

std::string navigation_script(std::string_view route, std::string_view app_url) {
  const std::string r = json_string(route);
  const std::string a = json_string(app_url);
  return "window.__voomiNavigate ? window.__voomiNavigate(" + r + ") : location.assign(" + a + " + " + r + ")";
}

void navigate(shell::AppHandle app, const std::string& route) {
  show_main_window(app);
  auto window = app.get_window(window::kMainWindowLabel);
  if (!window) return;
  const auto& config = app::config();
  if (!config) return;
  // A page that no longer runs scripts is loaded afresh at the route.
  (void)window->eval(navigation_script(route, config->app_url), config->app_url + route);
}

void reload_page(shell::AppHandle app) {
  auto window = app.get_window(window::kMainWindowLabel);
  if (!window) return;
  (void)window->eval("location.reload()");
}

void handle_window_event(shell::Window& window, shell::WindowEvent& event) {
  if (event.kind() != shell::WindowEventKind::CloseRequested || window.label() != window::kMainWindowLabel) return;
  event.prevent_close();
  (void)window.hide();
}

}  // namespace voomi::navigation
