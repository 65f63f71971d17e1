#pragma once
// An accelerator in the shell's syntax ("CmdOrCtrl+Shift+N") as a Mac menu item wants it: one key
// character and the modifier keys. Platform-free, so that the translation is tested everywhere.

#include <string>

#include "shell/error.hpp"

namespace shell::detail {

struct KeyEquivalent {
  char32_t key = 0;  // the item's key equivalent: a lower-case letter, a character, or a function key
  bool command = false;
  bool control = false;
  bool option = false;
  bool shift = false;
  friend bool operator==(const KeyEquivalent&, const KeyEquivalent&) = default;
};

// "CmdOrCtrl", "Cmd" and "Super" are the Command key, "Ctrl" the Control key, "Alt" the Option key.
// Named keys become the characters AppKit uses for them (F1 is U+F704, Up U+F700, Enter "\r", ...).
Result<KeyEquivalent> key_equivalent(const std::string& accelerator);

}  // namespace shell::detail
