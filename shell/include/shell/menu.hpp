#pragma once
// Menus are values: the program assembles items into a tree and hands it to the shell, which turns
// it into the platform's menu. Activating an own item delivers its id to the menu-event handler.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/error.hpp"

namespace shell {

// The platform's standard items. Some exist only on macOS (Services, HideOthers, ShowAll, ...);
// a platform without a counterpart leaves them out.
enum class Predefined {
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  CloseWindow,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Fullscreen,
  Minimize,
  Zoom,
  BringAllToFront,
};

struct MenuItem;

struct OwnItem {
  std::string id;
  std::string label;
  bool enabled = true;
  std::optional<std::string> accelerator;  // "CmdOrCtrl+N"
};

struct PredefinedItem {
  Predefined kind;
  std::optional<std::string> label;  // the platform's label when absent
};

struct Separator {};

struct Submenu {
  std::string title;
  std::vector<MenuItem> items;
};

struct MenuItem {
  std::variant<OwnItem, PredefinedItem, Separator, Submenu> value;
};

struct Menu {
  std::vector<MenuItem> items;
};

// Checks an accelerator in the shell's syntax: modifiers joined by "+" ("CmdOrCtrl", "Cmd",
// "Ctrl", "Alt", "Shift", "Super"), then one key ("N", "1", ",", "F5", ...).
Status check_accelerator(const std::string& accelerator);

// Item constructors that can fail (an accelerator the shell cannot parse).
Result<MenuItem> own_item(std::string id, std::string label, bool enabled,
                          std::optional<std::string> accelerator = std::nullopt);
MenuItem predefined_item(Predefined kind, std::optional<std::string> label = std::nullopt);
MenuItem separator();
Result<MenuItem> submenu(std::string title, std::vector<MenuItem> items);
Result<Menu> menu_from(std::vector<MenuItem> items);

}  // namespace shell
