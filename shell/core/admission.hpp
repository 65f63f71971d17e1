#pragma once
// Admission of a page's call: the grant decides, before any program code runs.

#include "shell/command.hpp"
#include "shell/grant.hpp"

namespace shell::detail {

// True when no deny entry and at least one allow entry of the call's command matches the calling
// window (or web view) and page.
bool admitted(const Grant& grant, const CommandCall& call);

}  // namespace shell::detail
