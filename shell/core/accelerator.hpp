#pragma once
// An accelerator in the shell's syntax ("CmdOrCtrl+Shift+N") read once into a value, which each
// platform layer turns into its own form (a GTK accelerator, a Mac key equivalent, the tray
// menu's shortcut).

#include <string_view>

#include "shell/error.hpp"

namespace shell::detail {

enum class NamedKey { None, Space, Tab, Return, Escape, Backspace, Delete, Up, Down, Left, Right, Home, End };

struct Accelerator {
  // The modifier words it names. "CmdOrCtrl" (or "CommandOrControl") is the platform's main
  // modifier: Command on a Mac, Control elsewhere.
  bool cmd_or_ctrl = false;
  bool command = false;  // "Cmd", "Command"
  bool control = false;  // "Ctrl", "Control"
  bool alt = false;
  bool shift = false;
  bool super = false;
  // The key: exactly one of a printable ASCII character as written ("N", ",", "+" for "Plus"), a
  // function key (1 to 24) or a named key ("Enter" and "Return" are both Return).
  char character = 0;
  int function_key = 0;
  NamedKey named = NamedKey::None;
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

Result<Accelerator> parse_accelerator(std::string_view text);

}  // namespace shell::detail
