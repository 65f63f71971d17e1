#pragma once
// The four commands the page may call, dispatched by exact name.

#include <optional>

#include "shell/app.hpp"
#include "shell/command_handler.hpp"

namespace voomi::window {

std::optional<shell::Reply> handle_command(shell::AppHandle app, const shell::CommandCall& call);

}  // namespace voomi::window
