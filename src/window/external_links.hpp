#pragma once
// Everything that leads away from the web app opens in the desktop's default handler for it; the
// main window's web view keeps to the service's own pages and the program's.

#include <expected>
#include <string>
#include <string_view>

#include "shell/app.hpp"
#include "shell/command_handler.hpp"
#include "shell/window.hpp"

namespace voomi::window {

// Hands an address to the desktop's default handler. A mail address goes without its attachment
// requests (see without_attachments).
shell::Status open_externally(shell::AppHandle app, const std::string& url);

// `address` without the header fields "attach" and "attachment" (any letter case, also
// percent-encoded) when it is a mailto: address: mail programs have honoured them by attaching
// local files to the message. Everything else of the address stays as it was written.
std::string without_attachments(std::string_view address);

// The one form in which anything leaves the window for the desktop: a web or mail address (http,
// https, mailto), as its normalised text. Anything else is refused with the parser's message or
// "Only web and mail links can be opened".
std::expected<std::string, std::string> external_form(std::string_view address);

// open_url: web and mail addresses only, opened in their normalised form.
shell::Reply open_url(shell::AppHandle app, const std::string& url);

enum class NavigationRoute { Stay, OpenOutside };

// Where a navigation of the main window to `target` belongs, given the application address and
// the service host (host[:port]; ports play no part in the decision). The in-app hosts stay in
// the window over https only: their plain-http addresses leave like any other site's.
NavigationRoute route_navigation(std::string_view target, std::string_view app_url, std::string_view service_host);

// Whether the main window shows `target` itself (route_navigation with the compiled-in
// addresses): the question alone, nothing is handed over.
bool shows_in_window(std::string_view target);

// Where a link opens that the user chooses to open from the page's context menu, by the same rules
// as a navigation of the main window: a page of the app over https in the window; a web or mail
// address outside the app in the desktop's default handler; nowhere anything else, the program's
// own pages, local files and about: included (a link on a page is not a way into them).
shell::LinkOpening link_opening(std::string_view target);

// Whether an HTTP authentication challenge of `origin` may ask the user for a password: only the
// app's own origins may (those of the application address, the site and its support page, port
// and scheme included); a page or frame of any other origin cannot put up a sign-in dialog.
bool may_ask_for_password(std::string_view origin);

// The two policies of the main window's web view, and the way a page's failed load leaves. What
// they hand to the default handler passes external_form first (so whatever a page or one of its
// frames asks for, the desktop only ever gets a web or mail address); a new window is never
// created.
shell::NavigationDecision navigation_policy(shell::AppHandle app, const std::string& target);
void new_window_policy(shell::AppHandle app, const std::string& target);

}  // namespace voomi::window
