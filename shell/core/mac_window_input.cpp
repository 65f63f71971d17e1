#include "mac_window_input.hpp"

#include <algorithm>
#include <cmath>

namespace shell::detail {

namespace {

constexpr double kPointsPerNotch = 10;
// A pinch closed as far as it goes is still a scale: the smallest level, not the start again.
constexpr double kSmallestScale = 0.01;

// The flags that say nothing of the user's chord.
constexpr std::uint64_t kNoModifier = kMacCapsLock | kMacNumericPad | kMacHelp | kMacFunction;
constexpr std::uint64_t kModifierMask = 0xffff0000ULL & ~kNoModifier;

}  // namespace

KeyPress mac_key_press(char32_t character, std::uint64_t modifier_flags) {
  const std::uint64_t held = modifier_flags & kModifierMask;
  KeyPress press;
  press.key = key_for_character(character);
  press.primary = (held & kMacCommand) != 0;
  press.shift = (held & kMacShift) != 0;
  press.alt = (held & kMacOption) != 0;
  press.other = (held & ~(kMacCommand | kMacShift | kMacOption)) != 0;
  return press;
}

std::optional<double> mac_zoom_scroll(double scrolling_delta_y, bool precise, bool momentum,
                                      std::uint64_t modifier_flags) {
  if ((modifier_flags & kModifierMask) != kMacCommand) return std::nullopt;
  if (momentum || !std::isfinite(scrolling_delta_y)) return 0.0;
  return -scrolling_delta_y / (precise ? kPointsPerNotch : 1.0);
}

double MacPinch::changed(double magnification) {
  if (std::isfinite(magnification)) total_ += magnification;
  return std::max(1.0 + total_, kSmallestScale);
}

}  // namespace shell::detail
