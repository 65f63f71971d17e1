#pragma once
// Browser sign-in: the service's sign-in page, whose result comes back as a voomi: link.

#include <string>

#include "shell/app.hpp"
#include "shell/command.hpp"

namespace voomi::web_auth {

// Checks the address, then hands the sign-in over to the main thread; replies before the user has
// finished.
shell::Reply sign_in_with_browser(shell::AppHandle app, const std::string& url);

}  // namespace voomi::web_auth
