#include "mac_window_input.hpp"

#include <gtest/gtest.h>

#include "zoom_level.hpp"

namespace shell::detail {
namespace {

using A = WindowKeyAction;

// What the window does with a key as AppKit reports it.
A action(char32_t character, std::uint64_t flags) {
  return window_key_action(mac_key_press(character, flags), KeyConvention::Mac);
}

TEST(MacWindowInput, CommandKeysZoomAndMoveThroughTheHistory) {
  struct Case {
    char32_t character;
    std::uint64_t flags;
    A expected;
  };
  const Case cases[] = {
      {U'=', kMacCommand, A::ZoomIn},
      {U'+', kMacCommand | kMacShift, A::ZoomIn},  // Command-Shift-= on a US keyboard
      {U'+', kMacCommand | kMacNumericPad, A::ZoomIn},
      {U'-', kMacCommand, A::ZoomOut},
      {U'0', kMacCommand, A::ZoomReset},
      {U'0', kMacCommand | kMacCapsLock, A::ZoomReset},
      {U'[', kMacCommand, A::Back},
      {U']', kMacCommand, A::Forward},
      // Not the window's: the page's or the menus' keys.
      {U'[', 0, A::None},
      {U'[', kMacCommand | kMacControl, A::None},
      {U'[', kMacCommand | kMacOption, A::None},
      {U'{', kMacCommand | kMacShift, A::None},  // Command-Shift-[ reads "{"
      {U'=', kMacControl, A::None},
      {U'0', kMacCommand | kMacShift, A::None},
      {0xF702, kMacCommand | kMacFunction, A::None},  // Command-Left: the line's start, not Back
      {0xF702, kMacOption | kMacFunction, A::None},
      {U'n', kMacCommand, A::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(action(c.character, c.flags), c.expected) << static_cast<std::uint32_t>(c.character) << " " << c.flags;
}

TEST(MacWindowInput, TheMouseSideButtonsMoveThroughTheHistory) {
  // AppKit counts buttons from 0: the fourth and fifth are 3 and 4.
  EXPECT_EQ(mouse_button_action(3, KeyConvention::Mac), A::Back);
  EXPECT_EQ(mouse_button_action(4, KeyConvention::Mac), A::Forward);
  EXPECT_EQ(mouse_button_action(2, KeyConvention::Mac), A::None);
}

TEST(MacWindowInput, CommandWithTheWheelZoomsInNotchesAndTheRestIsThePages) {
  // A wheel's notch is a line; towards the end of the page (negative in AppKit) zooms out.
  EXPECT_EQ(mac_zoom_scroll(-1, false, false, kMacCommand), 1.0);
  EXPECT_EQ(mac_zoom_scroll(2, false, false, kMacCommand), -2.0);
  // A trackpad counts in points.
  EXPECT_EQ(mac_zoom_scroll(-25, true, false, kMacCommand | kMacCapsLock), 2.5);
  // The momentum after the fingers have left is the zoom's, and changes nothing.
  EXPECT_EQ(mac_zoom_scroll(-40, true, true, kMacCommand), 0.0);
  // Without Command, or with another modifier, the page scrolls.
  EXPECT_EQ(mac_zoom_scroll(-1, false, false, 0), std::nullopt);
  EXPECT_EQ(mac_zoom_scroll(-1, false, false, kMacCommand | kMacShift), std::nullopt);
  EXPECT_EQ(mac_zoom_scroll(-1, false, false, kMacControl), std::nullopt);

  // A trackpad's small deltas add up to a step.
  PageZoom zoom;
  EXPECT_EQ(zoom.scrolled(*mac_zoom_scroll(-4, true, false, kMacCommand)), std::nullopt);
  EXPECT_EQ(zoom.scrolled(*mac_zoom_scroll(-7, true, false, kMacCommand)), 90);
  EXPECT_EQ(zoom.scrolled(*mac_zoom_scroll(-40, true, true, kMacCommand)), std::nullopt);
}

TEST(MacWindowInput, APinchsChangesAddUpToItsScale) {
  PageZoom zoom(100);
  MacPinch pinch;
  zoom.pinch_began();
  pinch.began();
  EXPECT_EQ(zoom.pinched(pinch.changed(0.1)), 110);
  EXPECT_EQ(zoom.pinched(pinch.changed(0.15)), 125);
  EXPECT_EQ(zoom.pinched(pinch.changed(-0.25)), 100);
  // Closed further than a scale can go: the smallest level, not the start again.
  EXPECT_EQ(zoom.pinched(pinch.changed(-5)), 30);
  // A new pinch starts from where the last one left the level.
  zoom.pinch_began();
  pinch.began();
  EXPECT_DOUBLE_EQ(pinch.changed(0.5), 1.5);
  EXPECT_EQ(zoom.pinched(1.5), 50);
}

}  // namespace
}  // namespace shell::detail
