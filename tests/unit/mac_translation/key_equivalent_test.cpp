#include "key_equivalent.hpp"

#include <gtest/gtest.h>

namespace shell::detail {
namespace {

KeyEquivalent key(const std::string& accelerator) {
  auto result = key_equivalent(accelerator);
  EXPECT_TRUE(result.has_value()) << accelerator;
  return result.value_or(KeyEquivalent{});
}

TEST(KeyEquivalent, CmdOrCtrlIsTheCommandKeyAndLettersAreLowerCase) {
  EXPECT_EQ(key("CmdOrCtrl+N"), (KeyEquivalent{U'n', true, false, false, false}));
  EXPECT_EQ(key("CommandOrControl+R"), (KeyEquivalent{U'r', true, false, false, false}));
}

TEST(KeyEquivalent, DigitsAndPunctuationStandForThemselves) {
  EXPECT_EQ(key("CmdOrCtrl+1").key, U'1');
  EXPECT_EQ(key("CmdOrCtrl+,").key, U',');
  EXPECT_EQ(key("CmdOrCtrl+Plus").key, U'+');
  EXPECT_EQ(key("CmdOrCtrl++").key, U'+');
}

TEST(KeyEquivalent, EachModifierHasItsKey) {
  EXPECT_EQ(key("Ctrl+Alt+Shift+K"), (KeyEquivalent{U'k', false, true, true, true}));
  EXPECT_EQ(key("Cmd+Shift+Z"), (KeyEquivalent{U'z', true, false, false, true}));
  EXPECT_EQ(key("Super+Q"), (KeyEquivalent{U'q', true, false, false, false}));
}

TEST(KeyEquivalent, NamedKeysBecomeAppKitsCharacters) {
  EXPECT_EQ(key("F1").key, char32_t{0xF704});
  EXPECT_EQ(key("F12").key, char32_t{0xF70F});
  EXPECT_EQ(key("F24").key, char32_t{0xF71B});
  EXPECT_EQ(key("Up").key, char32_t{0xF700});
  EXPECT_EQ(key("Right").key, char32_t{0xF703});
  EXPECT_EQ(key("Delete").key, char32_t{0xF728});
  EXPECT_EQ(key("Enter").key, U'\r');
  EXPECT_EQ(key("Backspace").key, U'\b');
  EXPECT_EQ(key("Escape").key, U'\x1b');
  EXPECT_EQ(key("Space").key, U' ');
}

TEST(KeyEquivalent, WhatTheShellCannotParseFails) {
  EXPECT_FALSE(key_equivalent("Hyper+N").has_value());
  EXPECT_FALSE(key_equivalent("CmdOrCtrl+").has_value());
  EXPECT_FALSE(key_equivalent("F25").has_value());
}

}  // namespace
}  // namespace shell::detail
