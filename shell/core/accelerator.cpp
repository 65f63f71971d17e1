#include "accelerator.hpp"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace shell::detail {

namespace {

constexpr std::array<std::pair<std::string_view, bool Accelerator::*>, 9> kModifiers = {{
    {"CmdOrCtrl", &Accelerator::cmd_or_ctrl},
    {"CommandOrControl", &Accelerator::cmd_or_ctrl},
    {"Cmd", &Accelerator::command},
    {"Command", &Accelerator::command},
    {"Ctrl", &Accelerator::control},
    {"Control", &Accelerator::control},
    {"Alt", &Accelerator::alt},
    {"Shift", &Accelerator::shift},
    {"Super", &Accelerator::super},
}};

constexpr std::array<std::pair<std::string_view, NamedKey>, 13> kNamedKeys = {{
    {"Space", NamedKey::Space},
    {"Tab", NamedKey::Tab},
    {"Enter", NamedKey::Return},
    {"Return", NamedKey::Return},
    {"Escape", NamedKey::Escape},
    {"Backspace", NamedKey::Backspace},
    {"Delete", NamedKey::Delete},
    {"Up", NamedKey::Up},
    {"Down", NamedKey::Down},
    {"Left", NamedKey::Left},
    {"Right", NamedKey::Right},
    {"Home", NamedKey::Home},
    {"End", NamedKey::End},
}};

bool read_key(std::string_view key, Accelerator& into) {
  if (key.size() == 1) {
    if (!std::isprint(static_cast<unsigned char>(key[0])) || key[0] == ' ') return false;
    into.character = key[0];
    return true;
  }
  if (key == "Plus") {
    into.character = '+';
    return true;
  }
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int number = 0;
    for (char c : key.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      number = number * 10 + (c - '0');
    }
    into.function_key = number;
    return number >= 1 && number <= 24;
  }
  for (const auto& [name, named] : kNamedKeys)
    if (key == name) {
      into.named = named;
      return true;
    }
  return false;
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator result;
  std::string_view rest = text;
  while (true) {
    auto plus = rest.find('+', 1);  // a lone "+" key is allowed at the end
    std::string_view part = rest.substr(0, plus);
    if (plus == std::string_view::npos) {
      if (read_key(part, result)) return result;
      return fail("invalid accelerator `" + std::string(text) + "`");
    }
    bool known = false;
    for (const auto& [name, flag] : kModifiers)
      if (part == name) {
        result.*flag = true;
        known = true;
      }
    if (!known)
      return fail("invalid accelerator `" + std::string(text) + "`: unknown modifier `" + std::string(part) + "`");
    rest = rest.substr(plus + 1);
  }
}

}  // namespace shell::detail
