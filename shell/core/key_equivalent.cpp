#include "key_equivalent.hpp"

#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "shell/menu.hpp"

namespace shell::detail {

namespace {

// AppKit's characters for keys that have no printable character of their own.
constexpr char32_t kFirstFunctionKey = 0xF704;  // F1; F2..F24 follow it
constexpr std::array<std::pair<std::string_view, char32_t>, 13> kNamedKeys = {{
    {"Space", U' '},
    {"Tab", U'\t'},
    {"Enter", U'\r'},
    {"Return", U'\r'},
    {"Escape", U'\x1b'},
    {"Backspace", U'\b'},
    {"Delete", 0xF728},
    {"Up", 0xF700},
    {"Down", 0xF701},
    {"Left", 0xF702},
    {"Right", 0xF703},
    {"Home", 0xF729},
    {"End", 0xF72B},
}};

char32_t key_character(std::string_view key) {
  if (key == "Plus") return U'+';
  for (const auto& [name, character] : kNamedKeys)
    if (key == name) return character;
  if (key.size() >= 2 && key[0] == 'F') return kFirstFunctionKey + static_cast<char32_t>(std::stoi(std::string(key.substr(1))) - 1);
  return static_cast<char32_t>(std::tolower(static_cast<unsigned char>(key[0])));
}

}  // namespace

Result<KeyEquivalent> key_equivalent(const std::string& accelerator) {
  if (auto ok = check_accelerator(accelerator); !ok) return std::unexpected(ok.error());
  KeyEquivalent result;
  std::string_view rest = accelerator;
  while (true) {
    auto plus = rest.find('+', 1);
    if (plus == std::string_view::npos) break;
    std::string_view part = rest.substr(0, plus);
    if (part == "CmdOrCtrl" || part == "CommandOrControl" || part == "Cmd" || part == "Command" || part == "Super")
      result.command = true;
    else if (part == "Ctrl" || part == "Control")
      result.control = true;
    else if (part == "Alt")
      result.option = true;
    else if (part == "Shift")
      result.shift = true;
    rest = rest.substr(plus + 1);
  }
  result.key = key_character(rest);
  return result;
}

}  // namespace shell::detail
