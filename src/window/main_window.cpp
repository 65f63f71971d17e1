#include "window/main_window.hpp"

namespace voomi::window {

shell::WindowOptions main_window_options(const std::string& injected_script) {
  shell::WindowOptions options;
  options.label = kMainWindowLabel;
  options.local_page = "index.html";
  options.title = "Voomi";
  options.inner_size = {1240, 820};
  options.min_inner_size = shell::Size{760, 540};
  options.init_script = injected_script;
  return options;
}

shell::Result<shell::Window> create_main_window(shell::AppHandle app, const std::string& injected_script) {
  return app.create_window(main_window_options(injected_script));
}

}  // namespace voomi::window
