#pragma once
// Reading a page's arguments from the JSON text that crossed the bridge.

#include <string_view>
#include <variant>

#include "shell/command_handler.hpp"

namespace shell::detail {

// The JSON value of `text`, or why it cannot be read. A page's JSON.stringify writes a string
// holding a lone surrogate as an escape that no UTF-8 text can hold; that is named as such.
std::variant<Json, UnreadableArguments> read_json_arguments(std::string_view text);

}  // namespace shell::detail
