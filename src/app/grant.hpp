#pragma once
// Which pages may call the program's commands: the main window only, on the local startup page,
// the service's own pages over https, or a development server on http://localhost.

#include <string>

#include "shell/grant.hpp"

namespace voomi::app {

// `service_host` is "host" or "host:port"; a host without a port matches the default port only.
shell::Grant make_grant(const std::string& service_host);

}  // namespace voomi::app
