#include "window_keys.hpp"

namespace shell::detail {

namespace {

constexpr char32_t kAppKitLeftArrow = 0xF702;
constexpr char32_t kAppKitRightArrow = 0xF703;

WindowKeyAction zoom_action(const KeyPress& press) {
  // Shift is allowed for plus and minus: on many keyboards "+" needs it.
  if (!press.primary || press.alt || press.other) return WindowKeyAction::None;
  switch (press.key) {
    case Key::Plus:
    case Key::Equal:
      return WindowKeyAction::ZoomIn;
    case Key::Minus:
      return WindowKeyAction::ZoomOut;
    case Key::Zero:
      return press.shift ? WindowKeyAction::None : WindowKeyAction::ZoomReset;
    default:
      return WindowKeyAction::None;
  }
}

WindowKeyAction history_action(const KeyPress& press, KeyConvention convention) {
  const bool bare = !press.primary && !press.shift && !press.alt && !press.other;
  if (convention == KeyConvention::Linux) {
    if (bare && press.key == Key::BrowserBack) return WindowKeyAction::Back;
    if (bare && press.key == Key::BrowserForward) return WindowKeyAction::Forward;
    if (!press.alt || press.primary || press.shift || press.other) return WindowKeyAction::None;
    if (press.key == Key::Left) return WindowKeyAction::Back;
    if (press.key == Key::Right) return WindowKeyAction::Forward;
    return WindowKeyAction::None;
  }
  if (!press.primary || press.alt || press.shift || press.other) return WindowKeyAction::None;
  if (press.key == Key::BracketLeft) return WindowKeyAction::Back;
  if (press.key == Key::BracketRight) return WindowKeyAction::Forward;
  return WindowKeyAction::None;
}

}  // namespace

WindowKeyAction window_key_action(const KeyPress& press, KeyConvention convention) {
  if (auto zoom = zoom_action(press); zoom != WindowKeyAction::None) return zoom;
  return history_action(press, convention);
}

Key key_for_character(char32_t character) {
  switch (character) {
    case U'+':
      return Key::Plus;
    case U'=':
      return Key::Equal;
    case U'-':
      return Key::Minus;
    case U'0':
      return Key::Zero;
    case U'[':
      return Key::BracketLeft;
    case U']':
      return Key::BracketRight;
    case kAppKitLeftArrow:
      return Key::Left;
    case kAppKitRightArrow:
      return Key::Right;
    default:
      return Key::Other;
  }
}

WindowKeyAction mouse_button_action(std::uint32_t button, KeyConvention convention) {
  const std::uint32_t back = convention == KeyConvention::Linux ? 8 : 3;
  if (button == back) return WindowKeyAction::Back;
  if (button == back + 1) return WindowKeyAction::Forward;
  return WindowKeyAction::None;
}

}  // namespace shell::detail
