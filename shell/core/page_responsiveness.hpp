#pragma once
// A page whose web process stops responding (a script that never returns, in the page or in one
// of its frames) freezes the window for good: every way the program reloads or moves the page
// (its menus, the tray, links) is a script or a load that waits behind that script. What a window
// does about it, the same rule for every platform layer: once the process has not responded for a
// few seconds, the user is asked, in a dialog of the program's own, whether to wait or to reload;
// and while the process is known not to respond, the program's own actions on the page end it and
// load the page afresh rather than queue behind it. The platform layer says what it learns of the
// process (the engine's own watch, or the answer to a script of its own) and acts on the answers.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shell::detail {

class PageResponsiveness {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using TimePoint = std::chrono::steady_clock::time_point;

  // The process counts as not responding once a script handed to it (or the engine's own probe)
  // has had no answer for kProbeTimeout; the user is asked kAskAfter later, and, after "Wait",
  // again once kAskAgainAfter more has gone by without an answer.
  static constexpr std::chrono::seconds kProbeTimeout{3};
  static constexpr std::chrono::seconds kAskAfter{3};
  static constexpr std::chrono::seconds kAskAgainAfter{20};

  enum class Answer { Wait, Reload };
  // What one of the program's own actions on the page (reload, navigation, a link) does.
  enum class Action {
    HandToPage,  // as usual: the page runs the script or the load
    EndProcess   // end the web process, then load the page in a new one
  };

  explicit PageResponsiveness(Clock clock = std::chrono::steady_clock::now);

  // What the platform learnt of the process now: it answered (true) or has stopped (false). True
  // when a dialog that is up is to close: the page answers again.
  bool set_responding(bool responding);
  bool responding() const { return !stopped_since_; }

  // When ask_now() is next due; none while the process responds or the dialog is up.
  std::optional<TimePoint> next_ask() const;
  // True once when the dialog is to be put up now; it stays up until answered or closed.
  bool ask_now();
  bool asking() const { return asking_; }
  // The user's answer (closing the dialog is "Wait"). Reload is an action of its own: EndProcess.
  Action answered(Answer answer);

  // One of the program's own actions on the page.
  Action on_action() const { return responding() ? Action::HandToPage : Action::EndProcess; }

  // The web process ended (for whatever reason): its successor starts afresh. True when a dialog
  // that is up is to close.
  bool process_ended();

 private:
  Clock clock_;
  std::optional<TimePoint> stopped_since_;
  std::optional<TimePoint> waited_at_;  // "Wait" chosen during this stretch
  bool asking_ = false;
};

// The dialog's words: its title ("Voomi isn't responding" for the program named "Voomi"), its
// text, and its buttons, "Wait" (the default: nothing is lost) and "Reload".
std::string stuck_page_title(std::string_view program_name);
inline constexpr std::string_view kStuckPageText =
    "The page has stopped responding. You can wait for it, or reload it.";
inline constexpr std::string_view kWaitButton = "Wait";
inline constexpr std::string_view kReloadButton = "Reload";

}  // namespace shell::detail
