#pragma once

namespace shell {

enum class RunEventKind {
  Ready,          // the event loop is running; the setup step has run
  Reopen,         // the program was launched or activated again while it runs
  ExitRequested,  // something asked the application to end
  Exit,           // the event loop is about to end
};

class RunEvent {
 public:
  explicit RunEvent(RunEventKind kind, bool has_visible_windows = false)
      : kind_(kind), has_visible_windows_(has_visible_windows) {}
  RunEventKind kind() const { return kind_; }
  bool has_visible_windows() const { return has_visible_windows_; }
  // ExitRequested only: keep running.
  void prevent_exit() { exit_prevented_ = true; }
  bool exit_prevented() const { return exit_prevented_; }

 private:
  RunEventKind kind_;
  bool has_visible_windows_;
  bool exit_prevented_ = false;
};

}  // namespace shell
