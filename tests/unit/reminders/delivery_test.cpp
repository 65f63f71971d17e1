#include "reminders/delivery.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/run.hpp"
#include "reminders/reminders.hpp"
#include "shell/testing/recorder.hpp"

namespace voomi::reminders {
namespace {

namespace st = shell::testing;
using namespace std::chrono_literals;

constexpr std::uint64_t kNow = 1'800'000'000'000;  // 2027-01-15, in ms since the epoch

std::vector<std::pair<std::string, std::string>> shown() { return st::recorder().notifications; }
std::vector<std::pair<std::string, std::string>> titled(std::vector<std::string> titles) {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& title : titles) out.emplace_back(title, title + " body");
  return out;
}
Scheduled entry(std::string title, std::uint64_t at) { return {at, title, title + " body", "/" + title}; }

// The program built on the in-memory shell, without running it: no setup step, so no thread of its
// own; the tests call the delivery loop themselves.
class Delivery : public ::testing::Test {
 protected:
  void SetUp() override {
    auto app = app::build_app();
    ASSERT_TRUE(app) << app.error().message;
    app_.emplace(std::move(*app));
    store_ = handle().state<Reminders>();
    ASSERT_TRUE(store_);
  }

  shell::AppHandle handle() const { return app_->handle(); }
  void check(std::uint64_t now) { deliver_due(*store_, handle().notifications(), now); }

  // Runs the loop for one check per entry of `nows`; `events` tells pauses, clock reads and
  // notifications apart, in the order they happened.
  std::vector<std::string> run_checks(std::vector<std::uint64_t> nows) {
    std::vector<std::string> events;
    std::size_t read = 0;
    st::recorder().on_notify = [&](const std::string& title) { events.push_back("notify " + title); };
    DeliveryClock clock{
        [&] {
          events.push_back("now");
          return nows.at(read++);
        },
        [&](std::chrono::steady_clock::duration pause) {
          events.push_back("pause " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(pause).count()));
          return read < nows.size();
        },
    };
    run_delivery_loop(handle(), clock);
    st::recorder().on_notify = nullptr;
    return events;
  }

  std::optional<shell::App> app_;
  std::shared_ptr<Reminders> store_;
};

TEST_F(Delivery, DueUpToNowAndShownUnlessAnHourLate) {
  constexpr auto kFar = std::numeric_limits<std::uint64_t>::max();
  store_->replace({entry("on time", kNow), entry("next", kNow + 1), entry("59:59.999 late", kNow - 3'599'999),
                   entry("an hour late", kNow - 3'600'000), entry("at the epoch", 0), entry("far", kFar),
                   entry("a second ago", kNow - 1000)});
  check(kNow);
  EXPECT_EQ(shown(), titled({"on time", "59:59.999 late", "a second ago"}));
  // What is not due stays, in order; what was due is gone, shown or dropped.
  EXPECT_EQ(store_->pending(), (std::vector<Scheduled>{entry("next", kNow + 1), entry("far", kFar)}));

  check(kNow + 1);
  EXPECT_EQ(shown(), titled({"on time", "59:59.999 late", "a second ago", "next"}));
  EXPECT_EQ(store_->pending(), (std::vector<Scheduled>{entry("far", kFar)}));
}

TEST_F(Delivery, DueEntriesAreShownInTheListsOrderDuplicatesIncluded) {
  // A is later than B, yet listed first; the second A is an identical entry.
  const auto a = entry("A", kNow - 10'000);
  const auto b = entry("B", kNow - 25'000);
  store_->replace({a, b, a});
  check(kNow);
  EXPECT_EQ(shown(), titled({"A", "B", "A"}));
  EXPECT_TRUE(store_->pending().empty());
}

TEST_F(Delivery, EmptyTitleAndBodyStillReachTheService) {
  store_->replace({Scheduled{kNow, "", "", ""}});
  check(kNow);
  EXPECT_EQ(shown(), (std::vector<std::pair<std::string, std::string>>{{"", ""}}));
}

// The page's text is shown whole: a NUL shows as U+FFFD, markup characters stay characters.
TEST_F(Delivery, TextIsShownAsThePageGaveItWithNulsAsReplacementCharacters) {
  using namespace std::string_literals;
  store_->replace({Scheduled{kNow, "ti\0tle\0"s, "\0<b>a</b> & b\0c"s, ""}});
  check(kNow);
  EXPECT_EQ(shown(),
            (std::vector<std::pair<std::string, std::string>>{{"ti\uFFFDtle\uFFFD", "\uFFFD<b>a</b> & b\uFFFDc"}}));
}

// A notification's title and text are each one line, set apart from what the server shows
// beside them.
TEST_F(Delivery, TextIsOneLineAndSetApart) {
  store_->replace({Scheduled{kNow, "Due\u202e: now", "first\nsecond\r\nthird", ""}});
  check(kNow);
  EXPECT_EQ(shown(),
            (std::vector<std::pair<std::string, std::string>>{{"\u2068Due\u202e: now\u2069", "first second third"}}));
}

TEST_F(Delivery, AReplacementWhileShowingLeavesTheTakenEntriesAlone) {
  store_->replace({entry("A", kNow), entry("B", kNow), entry("C", kNow), entry("later", kNow + 60'000)});
  const std::vector<Scheduled> replacement = {entry("X", kNow - 1), entry("Y", kNow + 5)};
  bool replaced = false;
  st::recorder().on_notify = [&](const std::string&) {
    if (std::exchange(replaced, true)) return;
    // The page's call comes on another thread; it must get the lock while a notification is shown.
    // (Detached, so that a store left locked fails the test instead of hanging it.)
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread([store = store_, replacement, done] {
      store->replace(replacement);
      done->set_value();
    }).detach();
    ASSERT_EQ(finished.wait_for(20s), std::future_status::ready) << "the store is locked while showing";
  };
  check(kNow);
  st::recorder().on_notify = nullptr;
  EXPECT_EQ(shown(), titled({"A", "B", "C"}));
  EXPECT_EQ(store_->pending(), replacement) << "the check does not touch the set that replaced it";
}

TEST_F(Delivery, ALoopPausesThirtySecondsBeforeEveryCheck) {
  store_->replace({entry("far", kNow + 3'600'000), entry("soon", kNow + 20'000), entry("now", kNow)});
  auto events = run_checks({kNow, kNow + 30'000, kNow + 60'000});
  const std::vector<std::string> expected = {"pause 30",    "now",      "notify now", "pause 30", "now",
                                             "notify soon", "pause 30", "now",        "pause 30"};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(store_->pending(), (std::vector<Scheduled>{entry("far", kNow + 3'600'000)}));
}

TEST_F(Delivery, AFailingServiceStopsNeitherTheCheckNorTheLoop) {
  st::recorder().fail_notify = "the notification server is gone";
  store_->replace({entry("A", kNow), entry("B", kNow), entry("C", kNow + 30'000)});
  auto events = run_checks({kNow, kNow + 30'000});
  // Each entry is tried once: the failed ones are not tried again at the next check.
  const std::vector<std::string> expected = {"pause 30", "now", "notify A", "notify B",
                                             "pause 30", "now", "notify C", "pause 30"};
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(store_->pending().empty());
}

TEST_F(Delivery, TheSameSetScheduledAgainIsShownAgainAndAnEmptySetCancels) {
  auto schedule = [](const std::string& items) {
    shell::CommandCall call;
    call.name = "schedule_notifications";
    call.arguments = shell::Json::parse(R"({"items": )" + items + "}");
    call.window = "main";
    call.webview = "main";
    call.origin = shell::testing::page_origin("app://localhost/index.html");
    ASSERT_EQ(st::call(std::move(call)), shell::Reply(nullptr));
  };
  const std::string set = R"([{"at": 1800000000000, "title": "A", "body": "A body", "path": "/a"}])";
  schedule(set);
  check(kNow);
  schedule(set);
  check(kNow + 30'000);
  EXPECT_EQ(shown(), titled({"A", "A"}));

  schedule(set);
  schedule("[]");
  check(kNow + 60'000);
  EXPECT_EQ(shown(), titled({"A", "A"}));
}

TEST(EpochMillis, WholeMillisecondsAndNothingBeforeTheEpoch) {
  using std::chrono::system_clock;
  const system_clock::time_point epoch{};
  const struct {
    system_clock::time_point time;
    std::uint64_t millis;
  } cases[] = {
      {epoch, 0},
      {epoch - 1ns, 0},
      {epoch - 24h * 365, 0},
      {epoch + 999'999ns, 0},
      {epoch + 1s + 999'999'999ns, 1999},
      {epoch + std::chrono::milliseconds(kNow) + 500us, kNow},
  };
  for (const auto& c : cases) EXPECT_EQ(epoch_millis(c.time), c.millis) << c.time.time_since_epoch().count();
}

TEST(SleepFully, ASignalDoesNotCutThePauseShort) {
  struct sigaction action {};
  action.sa_handler = [](int) {};  // no SA_RESTART: the signal interrupts the sleep
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);

  std::atomic<bool> sleeping = false;
  const pthread_t sleeper = pthread_self();
  std::thread waker([&] {
    while (!sleeping) std::this_thread::yield();
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(20ms);
      pthread_kill(sleeper, SIGUSR1);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  sleeping = true;
  sleep_fully(300ms);
  const auto slept = std::chrono::steady_clock::now() - start;
  waker.join();
  sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_GE(slept, 300ms);
}

TEST(StartReminderDeliveryDeathTest, NoThreadIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto app = app::build_app();
        (void)start_reminder_delivery(
            app->handle(), [](std::function<void()>) { return std::error_code(EAGAIN, std::generic_category()); });
      },
      ::testing::ExitedWithCode(1), "^failed to spawn thread: Resource temporarily unavailable \\(os error 11\\)\n$");
}

}  // namespace
}  // namespace voomi::reminders
