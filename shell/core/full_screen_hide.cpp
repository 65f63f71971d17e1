#include "full_screen_hide.hpp"

namespace shell::detail {

FullScreenHide::Step FullScreenHide::hide(bool full_screen) {
  if (phase_ == Phase::Windowed && full_screen) phase_ = Phase::FullScreen;  // entered before it was followed
  switch (phase_) {
    case Phase::Windowed:
      hide_pending_ = false;
      return Step::HideNow;
    case Phase::FullScreen:
      if (hide_pending_) return Step::None;  // already asked to leave
      hide_pending_ = true;
      return Step::LeaveFullScreen;
    case Phase::Entering:
    case Phase::Exiting:
      hide_pending_ = true;
      return Step::None;
  }
  return Step::None;
}

void FullScreenHide::show() { hide_pending_ = false; }

FullScreenHide::Step FullScreenHide::hide_if_pending() {
  if (!hide_pending_) return Step::None;
  hide_pending_ = false;
  return Step::HideNow;
}

FullScreenHide::Step FullScreenHide::will_enter() {
  phase_ = Phase::Entering;
  return Step::None;
}

// A hide asked for on the way in leaves again at once.
FullScreenHide::Step FullScreenHide::did_enter() {
  phase_ = Phase::FullScreen;
  return hide_pending_ ? Step::LeaveFullScreen : Step::None;
}

FullScreenHide::Step FullScreenHide::did_fail_to_enter() {
  phase_ = Phase::Windowed;
  return hide_if_pending();
}

FullScreenHide::Step FullScreenHide::will_exit() {
  phase_ = Phase::Exiting;
  return Step::None;
}

FullScreenHide::Step FullScreenHide::did_exit() {
  phase_ = Phase::Windowed;
  return hide_if_pending();
}

// Still in full screen: the window was asked to go, and goes.
FullScreenHide::Step FullScreenHide::did_fail_to_exit() {
  phase_ = Phase::FullScreen;
  return hide_if_pending();
}

}  // namespace shell::detail
