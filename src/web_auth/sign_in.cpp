#include "web_auth/sign_in.hpp"

#include "url/url.hpp"
#include "window/main_window.hpp"

namespace voomi::web_auth {

shell::Reply sign_in_with_browser(shell::AppHandle app, const std::string& url) {
  auto parsed = url::parse(url);
  if (!parsed) return std::unexpected(std::string(url::message(parsed.error())));
  if (parsed->scheme() != "https") return std::unexpected(std::string("Sign-in pages must use https"));
  if (!app.get_window(window::kMainWindowLabel)) return std::unexpected(std::string("no window"));
  // This desktop has no web-authentication sheet: the sign-in page opens in the default browser,
  // exactly as the page gave it, and its voomi: callback link comes back as an app link.
  auto handed = app.run_on_main_thread([app, url] { (void)app.opener().open_url(url); });
  if (!handed) return std::unexpected(handed.error().message);
  return nullptr;
}

}  // namespace voomi::web_auth
