#include "app/version.hpp"

#include <cctype>
#include <charconv>

namespace voomi::app {

namespace {

bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

// Dot-separated, non-empty identifiers of [0-9A-Za-z-].
bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    auto dot = text.find('.', start);
    auto part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    for (char c : part)
      if (!identifier_char(c)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool number(std::string_view& text, unsigned long& out) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  if (digits == 0 || (digits > 1 && text[0] == '0')) return false;
  if (std::from_chars(text.data(), text.data() + digits, out).ec != std::errc{}) return false;
  text.remove_prefix(digits);
  return true;
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  Version version;
  auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(version.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    version.pre = std::string(text.substr(dash + 1));
    if (!valid_identifiers(version.pre)) return std::nullopt;
    text = text.substr(0, dash);
  }
  if (!number(text, version.major) || !text.starts_with('.')) return std::nullopt;
  text.remove_prefix(1);
  if (!number(text, version.minor) || !text.starts_with('.')) return std::nullopt;
  text.remove_prefix(1);
  if (!number(text, version.patch) || !text.empty()) return std::nullopt;
  return version;
}

}  // namespace voomi::app
