#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "fixture.hpp"
#include "navigation/main_window_actions.hpp"
#include "navigation/menu_bar.hpp"

namespace voomi::navigation {
namespace {

using Log = std::vector<std::string>;

const Log kShowAndEval = {"window.unminimize main", "window.show main", "window.focus main", "window.eval main"};

std::string app_url() { return app::config()->app_url; }

// The route a navigation script was built for, read back from its first literal.
std::string route_in(const std::string& script) {
  const std::string head = "window.__voomiNavigate ? window.__voomiNavigate(";
  if (!script.starts_with(head)) return "(not a navigation script)";
  std::size_t end = script.find(") : location.assign(");
  return nlohmann::json::parse(script.substr(head.size(), end - head.size())).get<std::string>();
}

TEST(NavigationScript, IsOneConditionalExpressionWithJsonLiterals) {
  EXPECT_EQ(
      navigation_script("/week", "https://voomi.app/app"),
      R"(window.__voomiNavigate ? window.__voomiNavigate("/week") : location.assign("https://voomi.app/app" + "/week"))");

  // Whatever the route holds, each literal stays one JSON string that reads back as the route.
  const std::string routes[] = {"/a\"b", "/back\\slash", "/caf\u00e9/\U0001F600", "/line\nbreak\u2028",
                                "/\")+alert(1)//"};
  for (const auto& route : routes) {
    auto script = navigation_script(route, "https://voomi.app/app");
    EXPECT_EQ(route_in(script), route) << script;
    auto tail = script.substr(script.find(") : location.assign(") + 20);
    ASSERT_TRUE(tail.ends_with(")")) << "no trailing semicolon: " << script;
    auto joined = tail.substr(0, tail.size() - 1);
    auto plus = joined.find("\" + \"");
    ASSERT_NE(plus, std::string::npos) << script;
    EXPECT_EQ(nlohmann::json::parse(joined.substr(0, plus + 1)).get<std::string>(), "https://voomi.app/app");
    EXPECT_EQ(nlohmann::json::parse(joined.substr(plus + 4)).get<std::string>(), route) << script;
  }
  // Bytes that are not UTF-8 do not stop the script from being built.
  EXPECT_EQ(route_in(navigation_script("/\xff", "https://voomi.app/app")), "/\uFFFD");
}

using Navigation = StartedProgram;

TEST_F(Navigation, ShowsTheWindowThenHandsTheScriptOver) {
  main_window().visible = false;
  main_window().minimized = true;
  navigate(handle(), "/week");
  EXPECT_EQ(log(), kShowAndEval);
  EXPECT_TRUE(main_window().visible);
  EXPECT_FALSE(main_window().minimized);
  EXPECT_EQ(main_window().scripts, std::vector<std::string>{navigation_script("/week", app_url())});
  // A page that no longer runs scripts is ended and loaded afresh at the route.
  EXPECT_EQ(main_window().instead, std::vector<std::string>{app_url() + "/week"});
}

TEST_F(Navigation, EveryWindowRequestIsMadeEvenWhenTheOthersFail) {
  recorder().fail_show_window = "refused";
  navigate(handle(), "/month");
  EXPECT_EQ(log(), kShowAndEval);
  EXPECT_EQ(main_window().scripts.size(), 1u);
}

TEST_F(Navigation, ReloadLeavesAHiddenWindowHidden) {
  main_window().visible = false;
  reload_page(handle());
  EXPECT_EQ(log(), Log{"window.eval main"});
  EXPECT_EQ(main_window().scripts, std::vector<std::string>{"location.reload()"});
  EXPECT_EQ(main_window().instead, std::vector<std::string>{""}) << "a stuck page: its own address again";
  EXPECT_FALSE(main_window().visible);
}

TEST_F(Navigation, FromAnotherThreadTheRequestsRunOnTheMainThreadInOrder) {
  recorder().off_main_thread = true;
  navigate(handle(), "/stats");
  EXPECT_TRUE(log().empty()) << "nothing runs off the main thread";
  st::drain();
  EXPECT_EQ(log(), kShowAndEval);
}

TEST(NavigationWithoutWindow, NothingHappens) {
  // A start whose window could not be created leaves the shell without a main window.
  auto app = app::build_app();
  ASSERT_TRUE(app);
  st::recorder().fail_create_window = "no display";
  ::testing::internal::CaptureStderr();
  (void)app->run(app::on_run_event);
  (void)::testing::internal::GetCapturedStderr();
  st::recorder().log.clear();
  show_main_window(app->handle());
  navigate(app->handle(), "/week");
  reload_page(app->handle());
  handle_menu_event(app->handle(), "today");
  handle_menu_event(app->handle(), "task-0");
  EXPECT_TRUE(st::recorder().log.empty());
}

using MenuEvents = StartedProgram;

TEST_F(MenuEvents, EachOwnIdDoesWhatItsLabelSays) {
  struct Case {
    const char* id;
    const char* route;  // nullptr: no navigation
  };
  const Case navigations[] = {
      {"today", "/"},          {"week", "/week"},       {"month", "/month"},       {"stats", "/stats"},
      {"morning", "/morning"}, {"evening", "/evening"}, {"settings", "/settings"}, {"new_task", "/task"},
      {"task-0", "/"},         {"task-10", "/"},        {"task-more", "/"},        {"task-", "/"},
      {"task-x y", "/"},
  };
  for (const auto& c : navigations) {
    recorder().log.clear();
    main_window().scripts.clear();
    st::menu_event(c.id);
    EXPECT_EQ(log(), kShowAndEval) << c.id;
    ASSERT_EQ(main_window().scripts.size(), 1u) << c.id;
    EXPECT_EQ(route_in(main_window().scripts[0]), c.route) << c.id;
  }

  recorder().log.clear();
  st::menu_event("show");
  EXPECT_EQ(log(), (Log{"window.unminimize main", "window.show main", "window.focus main"}));

  recorder().log.clear();
  main_window().visible = false;
  st::menu_event("reload");
  EXPECT_EQ(log(), Log{"window.eval main"});
  EXPECT_FALSE(main_window().visible);
}

TEST_F(MenuEvents, SitePagesOpenInTheBrowserAndLeaveTheWindowAlone) {
  const auto& config = *app::config();
  st::menu_event("website");
  st::menu_event("support");
  EXPECT_EQ(recorder().opened, (std::vector<std::string>{config.site_url, config.support_url}));
  EXPECT_EQ(log(), (Log{"open " + config.site_url, "open " + config.support_url}));

  // A refusal of the desktop is absorbed.
  recorder().fail_open_url = "no browser";
  st::menu_event("website");
  EXPECT_EQ(recorder().opened.size(), 2u);
}

TEST_F(MenuEvents, OtherIdsDoNothing) {
  for (const char* id : {"task", "heading", "Today", "TASK-0", "today ", " today", "", "quit", "about", "Task-1"}) {
    st::menu_event(id);
    EXPECT_TRUE(log().empty()) << "\"" << id << "\"";
  }
  EXPECT_TRUE(main_window().scripts.empty());
}

}  // namespace
}  // namespace voomi::navigation
