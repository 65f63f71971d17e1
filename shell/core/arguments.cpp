#include "arguments.hpp"

#include <optional>
#include <string>

#include "shell/command.hpp"

namespace shell::detail {

namespace {

std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    char c = text[i];
    unsigned digit = c >= '0' && c <= '9'   ? unsigned(c - '0')
                     : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                     : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                            : 16u;
    if (digit == 16) return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

// The first \uXXXX escape inside a string of `text` that is a surrogate without its partner.
std::optional<std::string> lone_surrogate(std::string_view text) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!in_string) {
      in_string = c == '"';
      continue;
    }
    if (c == '"') {
      in_string = false;
    } else if (c == '\\' && i + 1 < text.size()) {
      if (text[i + 1] != 'u') {
        ++i;
        continue;
      }
      auto unit = hex4(text, i + 2);
      if (!unit) continue;
      std::string escape(text.substr(i, 6));
      if (*unit >= 0xDC00 && *unit <= 0xDFFF) return escape;
      if (*unit >= 0xD800 && *unit <= 0xDBFF) {
        auto next = text.substr(i + 6, 2) == "\\u" ? hex4(text, i + 8) : std::nullopt;
        if (!next || *next < 0xDC00 || *next > 0xDFFF) return escape;
        i += 6;  // the pair's second half
      }
      i += 5;
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<Json, UnreadableArguments> read_json_arguments(std::string_view text) {
  auto value = Json::parse(text, nullptr, false);
  if (!value.is_discarded()) return value;
  if (auto escape = lone_surrogate(text))
    return UnreadableArguments{"invalid value: string with a lone surrogate `" + *escape +
                               "`, expected text that UTF-8 can represent"};
  return UnreadableArguments{"invalid type: text that is not JSON, expected a map"};
}

}  // namespace shell::detail
