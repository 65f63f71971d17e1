#pragma once
// Admission of a page's call: the grant decides, before any program code runs.

#include <string>
#include <string_view>

#include "shell/command_handler.hpp"
#include "shell/grant.hpp"

namespace shell::detail {

// The serialised security origin of the program's local pages ("app://localhost").
std::string local_security_origin();

// The local origin's address of a local page key ("index.html" -> "app://localhost/index.html").
std::string local_address(std::string_view key);

// What a platform layer knows of the calling document, as a CallOrigin: local when both its
// address is under the local origin and its security origin is the local one.
CallOrigin call_origin(std::string url, std::string security_origin, bool current);

// True when the call's name is text, its document is current and has an origin that is not opaque,
// no deny entry and at least one allow entry of the command match the calling window (or web
// view), and the page's address lies in its own security origin and matches the entry.
bool admitted(const Grant& grant, const CommandCall& call);

}  // namespace shell::detail
