#include "accelerator.hpp"

#include <gtest/gtest.h>

#include "shell/menu.hpp"

namespace shell::detail {
namespace {

Accelerator parsed(std::string_view text) {
  auto result = parse_accelerator(text);
  EXPECT_TRUE(result.has_value()) << text;
  return result.value_or(Accelerator{});
}

TEST(Accelerator, ModifierWordsAndTheirSynonymsAreKeptApart) {
  Accelerator a = parsed("CommandOrControl+Alt+Shift+Super+N");
  EXPECT_TRUE(a.cmd_or_ctrl && a.alt && a.shift && a.super);
  EXPECT_FALSE(a.command || a.control);
  EXPECT_EQ(a.character, 'N');
  Accelerator b = parsed("Command+Control+1");
  EXPECT_TRUE(b.command && b.control);
  EXPECT_FALSE(b.cmd_or_ctrl);
  EXPECT_EQ(b.character, '1');
}

TEST(Accelerator, KeysAreACharacterAFunctionKeyOrANamedKey) {
  EXPECT_EQ(parsed("CmdOrCtrl++").character, '+');
  EXPECT_EQ(parsed("CmdOrCtrl+Plus").character, '+');
  EXPECT_EQ(parsed("+").character, '+');
  EXPECT_EQ(parsed("Ctrl+,").character, ',');
  EXPECT_EQ(parsed("F1").function_key, 1);
  EXPECT_EQ(parsed("Shift+F24").function_key, 24);
  EXPECT_EQ(parsed("Enter").named, NamedKey::Return);
  EXPECT_EQ(parsed("Return"), parsed("Enter"));
  EXPECT_EQ(parsed("Alt+Left").named, NamedKey::Left);
}

TEST(Accelerator, WhatIsNotOneFailsAndSaysWhy) {
  for (const char* text : {"", "CmdOrCtrl+", "Ctrl+F25", "F0", "F1x", "Ctrl+Space+", "Ctrl+ ", "Ctrl+ab",
                           "ctrl+N", "Hyper+N", "Ctrl++N"}) {
    EXPECT_FALSE(parse_accelerator(text).has_value()) << text;
    EXPECT_FALSE(check_accelerator(text).has_value()) << text;
  }
  auto unknown = parse_accelerator("Hyper+N");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_NE(unknown.error().message.find("unknown modifier `Hyper`"), std::string::npos);
}

}  // namespace
}  // namespace shell::detail
