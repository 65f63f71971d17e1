#pragma once
// Hiding a window that is in full screen. AppKit would take the window off its full-screen Space
// and leave the Space behind, empty, so the window leaves full screen first and is hidden once it
// has left; it comes back windowed. A window on its way into or out of full screen is hidden when
// the transition ends. Main thread only; one per window.

namespace shell::detail {

class FullScreenHide {
 public:
  enum class Step { None, HideNow, LeaveFullScreen };

  // The program hides the window; `full_screen`: the window is in full screen now.
  Step hide(bool full_screen);
  // The program shows the window again: a hide still waiting for the transition is dropped.
  void show();

  // AppKit's notifications of the window's transitions.
  Step will_enter();
  Step did_enter();
  Step did_fail_to_enter();
  Step will_exit();
  Step did_exit();
  Step did_fail_to_exit();

  bool hide_pending() const { return hide_pending_; }

 private:
  enum class Phase { Windowed, Entering, FullScreen, Exiting };
  // Ends a waiting hide now.
  Step hide_if_pending();

  Phase phase_ = Phase::Windowed;
  bool hide_pending_ = false;
};

}  // namespace shell::detail
