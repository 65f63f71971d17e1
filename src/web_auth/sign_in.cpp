#include "web_auth/sign_in.hpp"

#include <utility>

#include "app_links/app_links.hpp"
#include "url/url.hpp"
#include "window/external_links.hpp"
#include "window/main_window.hpp"
#include "shell/command.hpp"

namespace voomi::web_auth {

namespace {

constexpr const char* kCallbackScheme = "voomi";

// The sheet could not be used. The browser gets the address in the form that was checked, so that
// a tab, a NUL or an unnormalised host in the page's text cannot make it open something else.
void open_in_browser(shell::AppHandle app, const SignInRequest& request) {
  (void)window::open_externally(app, request.href);
}

// Called by the system once per session, possibly on a thread of its own; it leaves the slot alone.
shell::WebAuthentication::Completion on_completion(shell::AppHandle app) {
  return [app](std::optional<std::string> callback_url) {
    if (!callback_url) return;  // closed by the user, cancelled by a newer sign-in, or failed
    auto link = url::parse(*callback_url);
    if (!link) return;
    app_links::handle_app_link(app, *link);
  };
}

}  // namespace

shell::Reply sign_in_with_browser(shell::AppHandle app, const std::string& url) {
  auto parsed = url::parse(url);
  if (!parsed) return std::unexpected(std::string(url::message(parsed.error())));
  if (parsed->scheme() != "https") return std::unexpected(std::string("Sign-in pages must use https"));
  // https://voomi.app@evil.example/ reads as the service but signs in at evil.example.
  if (!parsed->username_view().empty() || !parsed->password_view().empty())
    return std::unexpected(std::string("Sign-in pages must not carry a user name or password"));
  if (!app.get_window(window::kMainWindowLabel)) return std::unexpected(std::string("no window"));
  auto handed =
      app.run_on_main_thread([app, request = SignInRequest{url, parsed->href()}] { start_sign_in(app, request); });
  if (!handed) return std::unexpected(handed.error().message);
  return nullptr;
}

void start_sign_in(shell::AppHandle app, const SignInRequest& request) {
  auto slot = app.state<SessionSlot>();
  if (!slot || !app.get_window(window::kMainWindowLabel)) {
    open_in_browser(app, request);
    return;
  }
  auto& sheets = app.web_authentication();
  // At most one session: the previous one goes before the new one starts, even if that then fails.
  if (auto previous = std::exchange(slot->session, std::nullopt)) sheets.cancel(*previous);
  shell::WebAuthRequest session{request.url, kCallbackScheme, std::string(window::kMainWindowLabel), false};
  auto started = sheets.start(session, on_completion(app));
  if (!started) {
    open_in_browser(app, request);
    return;
  }
  slot->session = *started;
}

}  // namespace voomi::web_auth
