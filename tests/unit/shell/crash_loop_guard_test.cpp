// When the window stops reloading a page whose web process keeps ending, on a clock the test sets.

#include "crash_loop_guard.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using shell::detail::CrashLoopGuard;
using Next = CrashLoopGuard::Next;
using std::chrono::seconds;

struct Case {
  const char* what;
  std::vector<int> ends;  // seconds on the clock
  std::vector<Next> expected;
  bool pages_show = true;  // whether the page loaded after each end shows before the next end
};

TEST(CrashLoopGuard, StopsAfterThreeEndsWithinThirtySeconds) {
  const std::vector<Case> cases = {
      {"a single end reloads", {0}, {Next::Reload}},
      {"two quick ends still reload", {0, 1}, {Next::Reload, Next::Reload}},
      {"the third within the window stops", {0, 1, 2}, {Next::Reload, Next::Reload, Next::Stop}},
      {"at the window's edge the first no longer counts", {0, 10, 30}, {Next::Reload, Next::Reload, Next::Reload}},
      {"just inside the window", {0, 10, 29}, {Next::Reload, Next::Reload, Next::Stop}},
      {"ends spread out never stop", {0, 20, 40, 60, 80}, std::vector<Next>(5, Next::Reload)},
      {"said once while the ends go on", {0, 1, 2, 3, 4}, {Next::Reload, Next::Reload, Next::Stop, Next::StayStopped,
                                                           Next::StayStopped}},
      {"a quiet spell starts over, and a new run is said again",
       {0, 1, 2, 100, 101, 102},
       {Next::Reload, Next::Reload, Next::Stop, Next::Reload, Next::Reload, Next::Stop}},
      // A web process that cannot start: nothing shows between the ends, not even the notice.
      {"a notice that never shows is not loaded again",
       {0, 1, 2, 3, 4},
       {Next::Reload, Next::Reload, Next::Stop, Next::GiveUp, Next::GiveUp},
       false},
      {"after a quiet spell it tries again, and gives up again",
       {0, 1, 2, 3, 100, 101, 102, 103},
       {Next::Reload, Next::Reload, Next::Stop, Next::GiveUp, Next::Reload, Next::Reload, Next::Stop, Next::GiveUp},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::chrono::steady_clock::time_point now{};
    CrashLoopGuard guard([&] { return now; });
    std::vector<Next> got;
    for (int at : c.ends) {
      now = std::chrono::steady_clock::time_point{} + seconds(at);
      got.push_back(guard.on_end());
      if (c.pages_show) guard.page_shown();
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(CrashLoopGuard, ItsStopLineNamesItsOwnLimits) {
  CrashLoopGuard guard([] { return std::chrono::steady_clock::time_point{}; }, 2, seconds(10));
  EXPECT_EQ(guard.stop_line("main", "crashed"),
            "Voomi: the web process of window main crashed, 2 times within 10 seconds; showing a notice instead of "
            "loading the page again\n");
}

}  // namespace
