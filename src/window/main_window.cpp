#include "window/main_window.hpp"

#include "window/external_links.hpp"

namespace voomi::window {

shell::WindowOptions main_window_options(shell::AppHandle app, const std::string& injected_script) {
  shell::WindowOptions options;
  options.label = kMainWindowLabel;
  options.local_page = "index.html";
  options.title = "Voomi";
  options.inner_size = {1240, 820};
  options.min_inner_size = shell::Size{760, 540};
  options.init_script = injected_script;
  options.on_navigation = [app](const std::string& target) { return navigation_policy(app, target); };
  options.on_new_window = [app](const std::string& target) { new_window_policy(app, target); };
  return options;
}

shell::Result<shell::Window> create_main_window(shell::AppHandle app, const std::string& injected_script) {
  return app.create_window(main_window_options(app, injected_script));
}

}  // namespace voomi::window
