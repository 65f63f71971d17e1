#include "window_keys.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace shell::detail {
namespace {

using A = WindowKeyAction;

KeyPress press(Key key, bool primary, bool shift = false, bool alt = false, bool other = false) {
  return KeyPress{key, primary, shift, alt, other};
}

TEST(WindowKeys, Linux) {
  struct Case {
    KeyPress press;
    A action;
  };
  const std::vector<Case> cases = {
      {press(Key::Plus, true), A::ZoomIn},
      {press(Key::Plus, true, true), A::ZoomIn},  // Shift+= on a US keyboard
      {press(Key::Equal, true), A::ZoomIn},
      {press(Key::Minus, true), A::ZoomOut},
      {press(Key::Zero, true), A::ZoomReset},
      {press(Key::Zero, true, true), A::None},
      {press(Key::Plus, false), A::None},         // the page's typing
      {press(Key::Plus, true, false, true), A::None},
      {press(Key::Minus, true, false, false, true), A::None},  // Super as well: the desktop's
      {press(Key::Left, false, false, true), A::Back},
      {press(Key::Right, false, false, true), A::Forward},
      {press(Key::Left, false), A::None},         // moving the caret
      {press(Key::Left, true, false, true), A::None},
      {press(Key::Left, false, true, true), A::None},
      {press(Key::BrowserBack, false), A::Back},
      {press(Key::BrowserForward, false), A::Forward},
      {press(Key::BrowserBack, true), A::None},
      {press(Key::BracketLeft, true), A::None},   // the Mac's
      {press(Key::Other, true), A::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(window_key_action(c.press, KeyConvention::Linux), c.action)
        << static_cast<int>(c.press.key) << c.press.primary << c.press.shift << c.press.alt << c.press.other;
}

TEST(WindowKeys, Mac) {
  EXPECT_EQ(window_key_action(press(Key::Plus, true), KeyConvention::Mac), A::ZoomIn);
  EXPECT_EQ(window_key_action(press(Key::Zero, true), KeyConvention::Mac), A::ZoomReset);
  EXPECT_EQ(window_key_action(press(Key::BracketLeft, true), KeyConvention::Mac), A::Back);
  EXPECT_EQ(window_key_action(press(Key::BracketRight, true), KeyConvention::Mac), A::Forward);
  EXPECT_EQ(window_key_action(press(Key::BracketLeft, true, true), KeyConvention::Mac), A::None);  // ⌘{
  EXPECT_EQ(window_key_action(press(Key::Left, false, false, true), KeyConvention::Mac), A::None);  // a word left
  EXPECT_EQ(window_key_action(press(Key::Minus, true, false, false, true), KeyConvention::Mac), A::None);  // ⌃⌘-
}

TEST(WindowKeys, MouseButtons) {
  EXPECT_EQ(mouse_button_action(8, KeyConvention::Linux), A::Back);
  EXPECT_EQ(mouse_button_action(9, KeyConvention::Linux), A::Forward);
  EXPECT_EQ(mouse_button_action(3, KeyConvention::Mac), A::Back);
  EXPECT_EQ(mouse_button_action(4, KeyConvention::Mac), A::Forward);
  for (unsigned button : {1u, 2u, 3u, 4u, 5u, 10u}) EXPECT_EQ(mouse_button_action(button, KeyConvention::Linux), A::None);
}

}  // namespace
}  // namespace shell::detail
