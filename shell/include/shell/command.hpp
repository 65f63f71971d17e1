#pragma once
// The command bridge: a page calls a named command with arguments and gets one reply.

#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shell {

class AppHandle;

// Arguments keep the order in which the page wrote their keys.
using Json = nlohmann::ordered_json;

// Where a call came from, as the engine reports it (never as the page claims it).
struct CallOrigin {
  bool local = false;  // the program's own local origin
  std::string url;     // the calling frame's full address
};

struct CommandCall {
  std::string name;                                         // byte for byte as sent
  std::variant<Json, std::vector<std::uint8_t>> arguments;  // JSON object, or raw bytes
  std::string window;                                       // label of the calling window
  std::string webview;                                      // label of the calling web view
  CallOrigin origin;
};

// Success carries a JSON value, failure one plain string.
using Reply = std::expected<Json, std::string>;

// Returns nothing for a name the program does not handle; the shell then replies
// "Command <name> not found".
using CommandHandler = std::function<std::optional<Reply>(AppHandle, const CommandCall&)>;

}  // namespace shell
