#include "key_equivalent.hpp"

#include <array>
#include <cctype>
#include <utility>

#include "accelerator.hpp"

namespace shell::detail {

namespace {

// AppKit's characters for keys that have no printable character of their own.
constexpr char32_t kFirstFunctionKey = 0xF704;  // F1; F2..F24 follow it
constexpr std::array<std::pair<NamedKey, char32_t>, 12> kNamedKeys = {{
    {NamedKey::Space, U' '},
    {NamedKey::Tab, U'\t'},
    {NamedKey::Return, U'\r'},
    {NamedKey::Escape, U'\x1b'},
    {NamedKey::Backspace, U'\b'},
    {NamedKey::Delete, 0xF728},
    {NamedKey::Up, 0xF700},
    {NamedKey::Down, 0xF701},
    {NamedKey::Left, 0xF702},
    {NamedKey::Right, 0xF703},
    {NamedKey::Home, 0xF729},
    {NamedKey::End, 0xF72B},
}};

char32_t key_character(const Accelerator& accelerator) {
  for (const auto& [named, character] : kNamedKeys)
    if (accelerator.named == named) return character;
  if (accelerator.function_key) return kFirstFunctionKey + static_cast<char32_t>(accelerator.function_key - 1);
  return static_cast<char32_t>(std::tolower(static_cast<unsigned char>(accelerator.character)));
}

}  // namespace

Result<KeyEquivalent> key_equivalent(const std::string& accelerator) {
  auto parsed = parse_accelerator(accelerator);
  if (!parsed) return std::unexpected(parsed.error());
  KeyEquivalent result;
  result.command = parsed->cmd_or_ctrl || parsed->command || parsed->super;
  result.control = parsed->control;
  result.option = parsed->alt;
  result.shift = parsed->shift;
  result.key = key_character(*parsed);
  return result;
}

}  // namespace shell::detail
