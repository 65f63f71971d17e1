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

// Where a call came from, as the engine reports it (never as the page claims it): the document
// in which the page's bridge function was defined.
struct CallOrigin {
  bool local = false;           // the program's own local origin
  std::string url;              // the document's full address
  std::string security_origin;  // its origin as the engine serialises it; "null" when opaque
  bool current = false;         // that document ran the call and is still its frame's document
};

// Arguments that arrived but could not be read as JSON; `reason` names the problem.
struct UnreadableArguments {
  std::string reason;
};

struct CommandCall {
  std::string name;          // byte for byte as sent (a NUL included)
  bool name_is_text = true;  // false: the page's name was not valid UTF-16 text; `name` holds it with
                             // U+FFFD in place of what could not be represented
  // A JSON object, raw bytes, or what could not be read.
  std::variant<Json, std::vector<std::uint8_t>, UnreadableArguments> arguments;
  std::string window;   // label of the calling window
  std::string webview;  // label of the calling web view
  CallOrigin origin;
};

// Success carries a JSON value, failure one plain string.
using Reply = std::expected<Json, std::string>;

// Returns nothing for a name the program does not handle; the shell then replies
// "Command <name> not found".
using CommandHandler = std::function<std::optional<Reply>(AppHandle, const CommandCall&)>;

}  // namespace shell
