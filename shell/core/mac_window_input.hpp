#pragma once
// What the Mac web view's events mean for the keys, the wheel and the pinch the window handles
// itself (window_keys.hpp, zoom_level.hpp): AppKit's event values in, the core's inputs out.
// Platform-free, so that the translation is tested everywhere.

#include <cstdint>
#include <optional>

#include "window_keys.hpp"

namespace shell::detail {

// AppKit's modifier flags (NSEventModifierFlag…), as its documentation gives them.
inline constexpr std::uint64_t kMacCapsLock = 1ULL << 16;
inline constexpr std::uint64_t kMacShift = 1ULL << 17;
inline constexpr std::uint64_t kMacControl = 1ULL << 18;
inline constexpr std::uint64_t kMacOption = 1ULL << 19;
inline constexpr std::uint64_t kMacCommand = 1ULL << 20;
inline constexpr std::uint64_t kMacNumericPad = 1ULL << 21;
inline constexpr std::uint64_t kMacHelp = 1ULL << 22;
inline constexpr std::uint64_t kMacFunction = 1ULL << 23;

// A key press from its event: the first character of `charactersIgnoringModifiers` (which keeps
// Shift's effect: Command-Shift-= reads "+") and the modifier flags. Command is the primary key,
// Control another modifier; Caps Lock, the keypad's and the function keys' flags are no modifiers.
KeyPress mac_key_press(char32_t character, std::uint64_t modifier_flags);

// A scroll event with Command alone held zooms: its notches for PageZoom::scrolled (positive
// towards the end of the page, where AppKit's scrollingDeltaY is negative; a wheel counts in
// lines, a notch each, a trackpad or Magic Mouse in points, ten to a notch), and 0 for the
// momentum that goes on after the fingers have left (the zoom's, but no change). Nothing: the
// page's to scroll.
std::optional<double> mac_zoom_scroll(double scrolling_delta_y, bool precise, bool momentum,
                                      std::uint64_t modifier_flags);

// AppKit's pinch (magnifyWithEvent:): each event's magnification is a change to add to the scale
// the pinch has reached; the scale since it began, for PageZoom::pinched.
class MacPinch {
 public:
  void began() { total_ = 0; }
  double changed(double magnification);

 private:
  double total_ = 0;
};

}  // namespace shell::detail
