#include "window/main_window.hpp"

#include "app/config.hpp"
#include "window/external_links.hpp"

namespace voomi::window {

namespace {

// A query value: everything but the unreserved characters percent-encoded.
std::string query_value(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

bool lies_within(const url::Url& page, const url::Url& app) {
  if (page.scheme() != app.scheme() || page.host() != app.host() || page.username_view() != app.username_view() ||
      page.password_view() != app.password_view())
    return false;
  auto base = app.pathname_view();
  auto path = page.pathname_view();
  if (!path.starts_with(base)) return false;
  return path.size() == base.size() || base.ends_with('/') || path[base.size()] == '/';
}

std::string startup_page(std::string_view notice, std::string_view target) {
  std::string page(kStartupPage);
  char separator = '?';
  if (!target.empty()) {
    page.append(1, separator).append("to=").append(query_value(target));
    separator = '&';
  }
  if (!notice.empty()) page.append(1, separator).append("notice=").append(query_value(notice));
  return page;
}

std::optional<std::string> unreachable_page(std::string_view target, std::string_view app_url) {
  auto app = url::parse(app_url);
  auto parsed = url::parse(target);
  if (!app || !parsed || !lies_within(*parsed, *app)) return std::nullopt;
  return startup_page("offline", parsed->href());
}

shell::WindowOptions main_window_options(shell::AppHandle app, const std::string& injected_script) {
  shell::WindowOptions options;
  options.label = kMainWindowLabel;
  options.local_page = std::string(kStartupPage);
  options.title = "Voomi";
  options.inner_size = {1240, 820};
  options.min_inner_size = shell::Size{760, 540};
  options.init_script = injected_script;
  options.on_navigation = [app](const std::string& target) { return navigation_policy(app, target); };
  options.on_new_window = [app](const std::string& target) { new_window_policy(app, target); };
  options.on_unreachable = [](const std::string& target) -> std::optional<std::string> {
    const auto& config = app::config();
    return config ? unreachable_page(target, config->app_url) : std::nullopt;
  };
  options.crash_page = startup_page("stopped");
  options.in_window = [](const std::string& target) { return shows_in_window(target); };
  options.on_authentication = [](const std::string& origin) { return may_ask_for_password(origin); };
  options.link_opening = [](const std::string& target) { return link_opening(target); };
  // Where the shell can, it checks the app too as the window opens and goes straight to it: the
  // startup page's check and hand-over would come on top.
  if (const auto& config = app::config()) options.checked_url = config->app_url;
  return options;
}

shell::Result<shell::Window> create_main_window(shell::AppHandle app, const std::string& injected_script) {
  return app.create_window(main_window_options(app, injected_script));
}

}  // namespace voomi::window
