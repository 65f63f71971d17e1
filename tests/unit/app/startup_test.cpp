#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "app/run.hpp"
#include "reminders/reminders.hpp"
#include "shell/testing/recorder.hpp"
#include "window/injected_script.hpp"
#include "window/main_window.hpp"

namespace voomi::app {
namespace {

namespace st = shell::testing;

// Builds and runs the program against the in-memory shell; the setup step runs during run().
int start() {
  auto app = build_app();
  EXPECT_TRUE(app) << app.error().message;
  return app ? app->run(on_run_event) : -1;
}

// The build sets the platform up (and installs the menu bar), then brings the services up in the
// order start-up gives them: the deep links with the program's scheme, the notifications, the URL
// opener, and the window-state service, which reads its file from the configuration folder.
TEST(Startup, BuildsThenBringsTheServicesUpInTheirFixedOrder) {
  auto app = build_app();
  ASSERT_TRUE(app);
  EXPECT_EQ(st::recorder().log, (std::vector<std::string>{"build", "deep-link.schemes voomi", "notification.start",
                                                          "opener.start", "config-dir"}));
  // The menu bar exists once the application is built, before the loop runs.
  EXPECT_EQ(st::recorder().app_menu.items.size(), 6u);
  // The reminder store is under managed state from the start, empty.
  auto store = app->handle().state<reminders::Reminders>();
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->pending().empty());
}

// Position of the first log entry that starts with `prefix`; the log's size when there is none.
std::size_t first(const std::string& prefix) {
  const auto& log = st::recorder().log;
  auto it = std::find_if(log.begin(), log.end(), [&](const std::string& e) { return e.starts_with(prefix); });
  return static_cast<std::size_t>(it - log.begin());
}

TEST(Startup, SetupRunsItsStepsInOrder) {
  ASSERT_EQ(start(), 0);
  EXPECT_TRUE(st::recorder().setup_ran);
  const std::size_t end = st::recorder().log.size();
  const std::size_t run = first("run"), window = first("window.create main"), tray = first("tray.create voomi-tray"),
                    subscribe = first("deep-link.subscribe");
  ASSERT_LT(subscribe, end);
  EXPECT_LT(run, window);
  EXPECT_LT(window, tray) << "the main window comes before the tray icon";
  EXPECT_LT(tray, subscribe) << "the main window and the tray exist before any link is handled";
}

TEST(Startup, ASetupStepThatFailsStopsTheOnesAfterIt) {
  struct Case {
    const char* what;
    std::optional<std::string> st::Recorder::*failure;
    std::vector<std::string> made;  // what start-up still did
  };
  const Case cases[] = {
      {"main window", &st::Recorder::fail_create_window, {"window.create main"}},
      // The window-state service shows and focuses the new window (no saved state here).
      {"tray icon",
       &st::Recorder::fail_create_tray,
       {"window.create main", "window.show main", "window.focus main", "tray.create voomi-tray"}},
  };
  for (const auto& c : cases) {
    auto app = build_app();
    ASSERT_TRUE(app);
    st::recorder().*c.failure = "refused";
    testing::internal::CaptureStderr();
    EXPECT_NE(app->run(on_run_event), 0) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to setup app: error encountered during setup hook: refused\n");
    std::vector<std::string> made;
    for (const auto& entry : st::recorder().log)
      if (entry.starts_with("window.") || entry.starts_with("tray.") || entry == "deep-link.subscribe")
        made.push_back(entry);
    EXPECT_EQ(made, c.made) << c.what;
  }
}

TEST(Startup, MainWindowSettings) {
  ASSERT_EQ(start(), 0);
  const auto& windows = st::recorder().windows;
  ASSERT_EQ(windows.size(), 1u);
  const auto& options = windows.at("main").options;
  EXPECT_EQ(options.label, "main");
  EXPECT_EQ(options.local_page, "index.html");
  EXPECT_EQ(options.title, "Voomi");
  EXPECT_EQ(options.inner_size, (shell::Size{1240, 820}));
  ASSERT_TRUE(options.min_inner_size);
  EXPECT_EQ(*options.min_inner_size, (shell::Size{760, 540}));
  EXPECT_EQ(options.init_script, window::prepare_injected_script(app::config()->app_url));
  EXPECT_EQ(options.crash_page, "index.html?notice=stopped");
  EXPECT_EQ(options.checked_url, app::config()->app_url);
  ASSERT_TRUE(options.on_unreachable);
  const std::string app_url = app::config()->app_url;
  EXPECT_EQ(options.on_unreachable(app_url + "/week"), window::unreachable_page(app_url + "/week", app_url));
  EXPECT_EQ(options.on_unreachable("https://example.com/"), std::nullopt);
}

// A page of the web app that cannot be reached is shown as the offline notice, which hands over to
// that page; anything else keeps the engine's own error page.
TEST(Startup, UnreachablePagesOfTheAppBecomeTheOfflineNotice) {
  const std::string app = "https://voomi.app/app";
  const struct {
    const char* target;
    std::optional<std::string> page;
  } cases[] = {
      {"https://voomi.app/app", "index.html?to=https%3A%2F%2Fvoomi.app%2Fapp&notice=offline"},
      {"https://voomi.app/app/week", "index.html?to=https%3A%2F%2Fvoomi.app%2Fapp%2Fweek&notice=offline"},
      {"https://voomi.app/app?day=1&x=%C3%A9#top",
       "index.html?to=https%3A%2F%2Fvoomi.app%2Fapp%3Fday%3D1%26x%3D%25C3%25A9%23top&notice=offline"},
      {"https://VOOMI.app:443/app/month", "index.html?to=https%3A%2F%2Fvoomi.app%2Fapp%2Fmonth&notice=offline"},
      {"https://voomi.app/apps", std::nullopt},
      {"https://voomi.app/", std::nullopt},
      {"https://voomi.app/app/../hostile", std::nullopt},
      {"https://voomi.app/app/%2e%2e/hostile", std::nullopt},
      {"https://www.voomi.app/app", std::nullopt},
      {"https://voomi.app:8443/app", std::nullopt},
      {"http://voomi.app/app", std::nullopt},
      {"https://voomi.app.example.com/app", std::nullopt},
      {"not an address", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(window::unreachable_page(c.target, app), c.page) << c.target;
}

TEST(InjectedScript, PublishesTheAddressAsAJsonString) {
  const std::string_view placeholder = "__APP_URL__";
  const auto& templ = window::kInjectedScriptTemplate;
  auto first = templ.find(placeholder);
  ASSERT_NE(first, std::string_view::npos);
  EXPECT_EQ(templ.find(placeholder, first + 1), std::string_view::npos) << "exactly one placeholder";
  EXPECT_NE(templ.find("window.__VOOMI_URL__ = __APP_URL__;"), std::string_view::npos);

  auto script = window::prepare_injected_script("https://voomi.app/app");
  EXPECT_NE(script.find("window.__VOOMI_URL__ = \"https://voomi.app/app\";"), std::string::npos);
  EXPECT_EQ(script.find(placeholder), std::string::npos);

  // Whatever the address holds, it stays one well-formed string literal.
  auto escaped = window::prepare_injected_script("https://x/\"quoted\"\\path\n");
  EXPECT_NE(escaped.find(R"(= "https://x/\"quoted\"\\path\n";)"), std::string::npos);
}

TEST(Startup, BuildFailureIsFatalWithItsMessage) {
  st::fail_next_build("the menu bar could not be installed");
  testing::internal::CaptureStderr();
  int status = run(std::vector<std::string>{"voomi"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error while starting Voomi: the menu bar could not be installed\n");
  EXPECT_NE(status, 0);
  EXPECT_FALSE(st::recorder().setup_ran);
}

TEST(Startup, ClosingTheMainWindowHidesItAndReopenBringsItBack) {
  ASSERT_EQ(start(), 0);
  auto& recorder = st::recorder();
  recorder.log.clear();

  EXPECT_TRUE(st::request_close("main")) << "the close is vetoed";
  EXPECT_FALSE(recorder.windows.at("main").visible);
  EXPECT_EQ(recorder.log, std::vector<std::string>{"window.hide main"});

  recorder.windows.at("main").minimized = true;
  recorder.log.clear();
  st::reopen();
  EXPECT_EQ(recorder.log,
            (std::vector<std::string>{"window.unminimize main", "window.show main", "window.focus main"}));
  const auto& main = recorder.windows.at("main");
  EXPECT_TRUE(main.visible);
  EXPECT_FALSE(main.minimized);
  EXPECT_TRUE(main.focused);
}

TEST(Startup, ReopenTriesEveryStepEvenWhenOneFails) {
  ASSERT_EQ(start(), 0);
  auto& recorder = st::recorder();
  recorder.fail_show_window = "refused";
  recorder.log.clear();
  st::reopen();
  EXPECT_EQ(recorder.log,
            (std::vector<std::string>{"window.unminimize main", "window.show main", "window.focus main"}));
}

TEST(Startup, OtherWindowsCloseAsUsual) {
  ASSERT_EQ(start(), 0);
  EXPECT_FALSE(st::request_close("about"));
  EXPECT_TRUE(st::recorder().entries("window.hide").empty());
}

}  // namespace
}  // namespace voomi::app
