#pragma once
// What a program hands the shell to answer its page's calls, without the JSON library: only the
// units that read or write arguments and replies need it (shell/command.hpp).

#include <expected>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace shell {

class AppHandle;
struct CallOrigin;
struct CommandCall;
struct UnreadableArguments;

// Arguments keep the order in which the page wrote their keys.
using Json = nlohmann::ordered_json;

// Success carries a JSON value, failure one plain string.
using Reply = std::expected<Json, std::string>;

// Returns nothing for a name the program does not handle; the shell then replies
// "Command <name> not found".
using CommandHandler = std::function<std::optional<Reply>(AppHandle, const CommandCall&)>;

}  // namespace shell
