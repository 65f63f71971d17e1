#pragma once
// When the web process behind a window's page ends, the window loads its page again. A page that
// ends its web process on every load (a frame the engine refuses, say) would have the window reload
// for ever; after a few ends in a short time the window stops reloading and shows a notice with a
// way to try again. A web process that cannot start at all (its process aborts at once) would end
// while the notice itself loads, again and again: once not even the notice has shown before an
// end, the window loads nothing more on its own. The same rule for every platform layer.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace shell::detail {

class CrashLoopGuard {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  enum class Next {
    Reload,       // load the page again
    Stop,         // too many ends in a row: show the notice and say so (once for the run)
    StayStopped,  // still ending often, already said, a page shown since the last end: show the notice again, quietly
    GiveUp        // still ending often, and no page shown since the last end: load nothing more
  };

  // `limit` ends within `window` stop the reloading.
  static constexpr std::size_t kLimit = 3;
  static constexpr std::chrono::seconds kWindow{30};

  explicit CrashLoopGuard(Clock clock = std::chrono::steady_clock::now, std::size_t limit = kLimit,
                          std::chrono::steady_clock::duration window = kWindow);

  // One end of the web process: what the window does next.
  Next on_end();
  // The window showed a page (its load was committed) since the last end.
  void page_shown() { shown_since_end_ = true; }

  // The line said on stderr at Stop, with this guard's own limits: `how` the web process ended
  // ("crashed", "ended").
  std::string stop_line(std::string_view window_label, std::string_view how) const;

 private:
  Clock clock_;
  std::size_t limit_;
  std::chrono::steady_clock::duration window_;
  std::deque<std::chrono::steady_clock::time_point> ends_;  // those within the window, oldest first
  bool stopped_ = false;
  bool shown_since_end_ = false;
};

}  // namespace shell::detail
