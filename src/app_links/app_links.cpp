#include "app_links/app_links.hpp"

namespace voomi::app_links {

// Routing a link to its page joins here; until then links are received and dropped.
void handle_app_link(shell::AppHandle, const std::string&) {}

void deliver_launch_links(shell::AppHandle app) {
  auto links = app.deep_links().current();
  if (!links || !*links) return;
  for (const auto& url : **links) handle_app_link(app, url);
}

void subscribe_app_links(shell::AppHandle app) {
  app.deep_links().on_open_url([app](const std::vector<std::string>& urls) {
    for (const auto& url : urls) handle_app_link(app, url);
  });
}

}  // namespace voomi::app_links
