#pragma once
// The command bridge: a page calls a named command with arguments and gets one reply.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "shell/command_handler.hpp"

namespace shell {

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

}  // namespace shell
