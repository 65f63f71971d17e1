#pragma once
// Everything that leads away from the web app opens in the desktop's default handler for it; the
// main window's web view keeps to the service's own pages and the program's.

#include <string>
#include <string_view>

#include "shell/app.hpp"
#include "shell/command.hpp"
#include "shell/window.hpp"

namespace voomi::window {

// Hands an address to the desktop's default handler. A mail address goes without its attachment
// requests (see without_attachments).
shell::Status open_externally(shell::AppHandle app, const std::string& url);

// `address` without the header fields "attach" and "attachment" (any letter case, also
// percent-encoded) when it is a mailto: address: mail programs have honoured them by attaching
// local files to the message. Everything else of the address stays as it was written.
std::string without_attachments(std::string_view address);

// open_url: web and mail addresses only, opened in their normalised form.
shell::Reply open_url(shell::AppHandle app, const std::string& url);

enum class NavigationRoute { Stay, OpenOutside };

// Where a navigation of the main window to `target` belongs, given the application address and
// the service host (host[:port]; ports play no part in the decision).
NavigationRoute route_navigation(std::string_view target, std::string_view app_url, std::string_view service_host);

// The two policies of the main window's web view. A new window is never created: its address
// goes to the default handler as received, except a local file's.
shell::NavigationDecision navigation_policy(shell::AppHandle app, const std::string& target);
void new_window_policy(shell::AppHandle app, const std::string& target);

}  // namespace voomi::window
