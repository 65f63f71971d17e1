#include "window/commands.hpp"

namespace voomi::window {

std::optional<shell::Reply> handle_command(shell::AppHandle, const shell::CommandCall&) { return std::nullopt; }

}  // namespace voomi::window
