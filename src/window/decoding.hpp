#pragma once
// Turning a command's JSON arguments into typed values, with the decoder's messages:
// "invalid type: integer `5`, expected a string", "missing field `title`", ...

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "navigation/tray.hpp"
#include "reminders/reminders.hpp"
#include "shell/command.hpp"

namespace voomi::window {

template <class T>
using Decoded = std::expected<T, std::string>;

// How the decoder names a JSON value it did not expect: "integer `5`", "map", "string \"x\"".
std::string describe(const shell::Json& value);

Decoded<std::string> decode_string(const shell::Json& value);
Decoded<std::uint64_t> decode_u64(const shell::Json& value);
Decoded<reminders::Scheduled> decode_scheduled(const shell::Json& value);
Decoded<std::vector<reminders::Scheduled>> decode_scheduled_list(const shell::Json& value);
Decoded<navigation::TrayMenu> decode_tray_menu(const shell::Json& value);

// Reads argument `key` of `call` and decodes it; a failure reads
// "invalid args `<key>` for command `<command>`: <detail>".
template <class T>
Decoded<T> argument(const shell::CommandCall& call, const std::string& key, Decoded<T> (*decode)(const shell::Json&));

Decoded<const shell::Json*> argument_value(const shell::CommandCall& call, const std::string& key);

template <class T>
Decoded<T> argument(const shell::CommandCall& call, const std::string& key, Decoded<T> (*decode)(const shell::Json&)) {
  auto fail = [&](const std::string& detail) {
    return std::unexpected("invalid args `" + key + "` for command `" + call.name + "`: " + detail);
  };
  auto value = argument_value(call, key);
  if (!value) return fail(value.error());
  auto decoded = decode(**value);
  if (!decoded) return fail(decoded.error());
  return decoded;
}

}  // namespace voomi::window
