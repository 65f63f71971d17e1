// The window sees keys before the menus do: none of the menu bar's shortcuts, the program's own
// items' or the platform's standard ones, may be one of the keys the window handles itself.

#include "window_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "accelerator.hpp"
#include "navigation/menu_bar.hpp"
#include "predefined_items.hpp"
#include "shell/builder.hpp"

namespace voomi::navigation {
namespace {

using shell::detail::KeyConvention;
using shell::detail::KeyPress;
using shell::detail::WindowKeyAction;

void shortcuts(const std::vector<shell::MenuItem>& items, bool mac, std::vector<std::string>& out) {
  for (const auto& item : items) {
    if (const auto* own = std::get_if<shell::OwnItem>(&item.value); own && own->accelerator) out.push_back(*own->accelerator);
    if (const auto* predefined = std::get_if<shell::PredefinedItem>(&item.value)) {
      const auto& info = shell::detail::predefined_info(predefined->kind);
      if (const char* accelerator = mac ? info.mac_accelerator : info.accelerator) out.emplace_back(accelerator);
    }
    if (const auto* sub = std::get_if<shell::Submenu>(&item.value)) shortcuts(sub->items, mac, out);
  }
}

KeyPress press_of(const shell::detail::Accelerator& a, KeyConvention convention) {
  KeyPress press;
  if (a.named == shell::detail::NamedKey::Left) press.key = shell::detail::Key::Left;
  else if (a.named == shell::detail::NamedKey::Right) press.key = shell::detail::Key::Right;
  else press.key = shell::detail::key_for_character(static_cast<char32_t>(a.character));
  press.shift = a.shift;
  press.alt = a.alt;
  // CmdOrCtrl is Ctrl on Linux and Command on the Mac.
  if (convention == KeyConvention::Linux) {
    press.primary = a.cmd_or_ctrl || a.control;
    press.other = a.command || a.super;
  } else {
    press.primary = a.cmd_or_ctrl || a.command;
    press.other = a.control || a.super;
  }
  return press;
}

TEST(WindowKeys, NoneIsAShortcutOfTheMenuBar) {
  auto menu = build_menu_bar(shell::AppHandle(nullptr));
  ASSERT_TRUE(menu) << menu.error().message;
  for (auto convention : {KeyConvention::Linux, KeyConvention::Mac}) {
    std::vector<std::string> accelerators;
    shortcuts(menu->items, convention == KeyConvention::Mac, accelerators);
    ASSERT_GE(accelerators.size(), 15u);
    for (const auto& accelerator : accelerators) {
      auto parsed = shell::detail::parse_accelerator(accelerator);
      ASSERT_TRUE(parsed) << accelerator;
      EXPECT_EQ(shell::detail::window_key_action(press_of(*parsed, convention), convention), WindowKeyAction::None)
          << accelerator;
    }
  }
}

}  // namespace
}  // namespace voomi::navigation
