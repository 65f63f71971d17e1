#pragma once
// The platforms' standard menu items: one table of their names, labels and shortcuts, which each
// platform layer reads (the action each one performs stays the layer's own).

#include <array>

#include "shell/menu.hpp"

namespace shell::detail {

struct PredefinedInfo {
  Predefined kind;
  const char* name;               // the item's action name ("close-window")
  const char* label;              // "Close Window"; the product name follows where `names_product`
  bool names_product;             // "About Voomi", "Hide Voomi", "Quit Voomi"
  const char* accelerator;        // in the shell's syntax off the Mac; nullptr: none
  const char* mac_accelerator;    // on the Mac
  const char* mac_label;          // where the Mac's own word differs; nullptr: `label`
  bool mac_only;                  // no counterpart off the Mac
};

inline constexpr std::array<PredefinedInfo, 17> kPredefinedItems = {{
    {Predefined::About, "about", "About", true, nullptr, nullptr, nullptr, false},
    {Predefined::Services, "services", "Services", false, nullptr, nullptr, nullptr, true},
    {Predefined::Hide, "hide", "Hide", true, nullptr, "Cmd+H", nullptr, false},
    {Predefined::HideOthers, "hide-others", "Hide Others", false, nullptr, "Cmd+Alt+H", nullptr, true},
    {Predefined::ShowAll, "show-all", "Show All", false, nullptr, nullptr, nullptr, true},
    {Predefined::Quit, "quit", "Quit", true, "CmdOrCtrl+Q", "Cmd+Q", nullptr, false},
    {Predefined::CloseWindow, "close-window", "Close Window", false, "CmdOrCtrl+W", "Cmd+W", nullptr, false},
    {Predefined::Undo, "edit-undo", "Undo", false, "CmdOrCtrl+Z", "Cmd+Z", nullptr, false},
    {Predefined::Redo, "edit-redo", "Redo", false, "CmdOrCtrl+Shift+Z", "Cmd+Shift+Z", nullptr, false},
    {Predefined::Cut, "edit-cut", "Cut", false, "CmdOrCtrl+X", "Cmd+X", nullptr, false},
    {Predefined::Copy, "edit-copy", "Copy", false, "CmdOrCtrl+C", "Cmd+C", nullptr, false},
    {Predefined::Paste, "edit-paste", "Paste", false, "CmdOrCtrl+V", "Cmd+V", nullptr, false},
    {Predefined::SelectAll, "edit-select-all", "Select All", false, "CmdOrCtrl+A", "Cmd+A", nullptr, false},
    {Predefined::Fullscreen, "fullscreen", "Full Screen", false, "F11", "Cmd+Ctrl+F", "Enter Full Screen", false},
    {Predefined::Minimize, "minimize", "Minimize", false, "CmdOrCtrl+M", "Cmd+M", nullptr, false},
    {Predefined::Zoom, "zoom", "Zoom", false, nullptr, nullptr, nullptr, false},
    {Predefined::BringAllToFront, "bring-all-to-front", "Bring All to Front", false, nullptr, nullptr, nullptr, false},
}};

constexpr const PredefinedInfo& predefined_info(Predefined kind) {
  for (const auto& info : kPredefinedItems)
    if (info.kind == kind) return info;
  return kPredefinedItems[0];
}

}  // namespace shell::detail
