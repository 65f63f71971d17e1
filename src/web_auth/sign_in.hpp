#pragma once
// Browser sign-in: the service's sign-in page in the system's web-authentication sheet, or in the
// default browser where the sheet cannot be used; either way its result comes back as a voomi:
// link, which lands the main window on the signed-in page.

#include <optional>
#include <string>

#include "shell/app.hpp"
#include "shell/command_handler.hpp"
#include "shell/services.hpp"

namespace voomi::web_auth {

// The one sign-in session at a time, of the main thread alone (it needs no lock). The session stays
// here after it has finished, until the next sign-in replaces it. Placed under managed state.
struct SessionSlot {
  std::optional<shell::WebAuthentication::SessionId> session;
};

// What the command hands to the main thread.
struct SignInRequest {
  std::string url;   // as the page sent it: what the sheet is given
  std::string href;  // its parsed, serialised form: what the default browser is given
};

// The command body: checks the address, then hands the sign-in over to the main thread; replies
// before the user has finished.
shell::Reply sign_in_with_browser(shell::AppHandle app, const std::string& url);

// On the main thread: cancels the previous session, then starts one for the request; when it does
// not start, the default browser opens the sign-in page instead.
void start_sign_in(shell::AppHandle app, const SignInRequest& request);

}  // namespace voomi::web_auth
