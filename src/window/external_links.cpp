#include "window/external_links.hpp"

#include "app/config.hpp"
#include "url/url.hpp"

namespace voomi::window {

shell::Status open_externally(shell::AppHandle app, const std::string& url) { return app.opener().open_url(url); }

shell::Reply open_url(shell::AppHandle app, const std::string& url) {
  auto parsed = url::parse(url);
  if (!parsed) return std::unexpected(std::string(url::message(parsed.error())));
  auto scheme = parsed->scheme();
  if (scheme != "http" && scheme != "https" && scheme != "mailto")
    return std::unexpected(std::string("Only web and mail links can be opened"));
  if (auto opened = open_externally(app, parsed->href()); !opened) return std::unexpected(opened.error().message);
  return nullptr;
}

NavigationRoute route_navigation(std::string_view target, std::string_view app_url, std::string_view service_host) {
  auto app = url::parse(app_url);
  if (!app) return NavigationRoute::OpenOutside;
  auto parsed = url::parse(target);
  if (!parsed) return NavigationRoute::OpenOutside;
  auto scheme = parsed->scheme();
  if (scheme == "http" || scheme == "https") {
    const std::string host = parsed->hostname();
    const std::string service(service_host.substr(0, service_host.find(':')));
    if (host == app->hostname() || host == service || host == "www." + service) return NavigationRoute::Stay;
    return NavigationRoute::OpenOutside;
  }
  if (scheme == shell::kLocalScheme || scheme == shell::kFileScheme || scheme == "about") return NavigationRoute::Stay;
  return NavigationRoute::OpenOutside;
}

shell::NavigationDecision navigation_policy(shell::AppHandle app, const std::string& target) {
  const auto& config = *app::config();
  if (route_navigation(target, config.app_url, config.service_host) == NavigationRoute::Stay)
    return shell::NavigationDecision::Allow;
  (void)open_externally(app, target);
  return shell::NavigationDecision::Cancel;
}

void new_window_policy(shell::AppHandle app, const std::string& target) {
  // A page must not be able to have the desktop open one of the user's local files (and run
  // whatever handles it): file addresses are never handed over from here.
  if (auto parsed = url::parse(target); parsed && parsed->scheme() == shell::kFileScheme) return;
  (void)open_externally(app, target);
}

}  // namespace voomi::window
