#include "navigation/tray.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "fixture.hpp"
#include "shell/builder.hpp"

namespace voomi::navigation {
namespace {

// The menu as "id:label" for own items ("!" marks a disabled one), "-" for separators and
// "quit:label" for the Quit item.
std::vector<std::string> outline(const shell::Menu& menu) {
  std::vector<std::string> lines;
  for (const auto& item : menu.items) {
    if (const auto* own = std::get_if<shell::OwnItem>(&item.value)) {
      lines.push_back((own->enabled ? "" : "!") + own->id + ":" + own->label);
    } else if (const auto* predefined = std::get_if<shell::PredefinedItem>(&item.value)) {
      lines.push_back("quit:" + predefined->label.value_or(""));
    } else {
      lines.emplace_back("-");
    }
  }
  return lines;
}

shell::Menu build(const TrayMenu& record) {
  auto menu = build_tray_menu(shell::AppHandle(nullptr), record);
  EXPECT_TRUE(menu);
  return menu ? *menu : shell::Menu{};
}

TEST(TrayMenu, StartupMenu) {
  EXPECT_EQ(outline(build(startup_tray_menu())), (std::vector<std::string>{"!heading:Voomi", "-", "new_task:New task",
                                                                           "show:Open Voomi", "-", "quit:Quit Voomi"}));
}

TEST(TrayMenu, TasksAreNumberedFromZeroAndMoreFollowsThem) {
  TrayMenu record{"", "Today", {"a", "b", "c"}, "2 more", "New", "Open", "Quit"};
  EXPECT_EQ(outline(build(record)),
            (std::vector<std::string>{"!heading:Today", "-", "task-0:a", "task-1:b", "task-2:c", "task-more:2 more",
                                      "-", "new_task:New", "show:Open", "-", "quit:Quit"}));
  record.tasks.assign(11, "t");
  EXPECT_EQ(outline(build(record))[12], "task-10:t");
  // Without tasks, neither their separator nor `more` is shown.
  record.tasks.clear();
  EXPECT_EQ(outline(build(record)),
            (std::vector<std::string>{"!heading:Today", "-", "new_task:New", "show:Open", "-", "quit:Quit"}));
}

TEST(TrayMenu, TasksAfterTheShownOnesAreLeftOutAndTheMoreItemStandsForThem) {
  TrayMenu record{"", "Today", std::vector<std::string>(kShownTasks, "t"), std::nullopt, "New", "Open", "Quit"};
  auto lines = outline(build(record));
  EXPECT_EQ(lines.size(), kShownTasks + 7);
  EXPECT_EQ(lines[kShownTasks + 1], "task-" + std::to_string(kShownTasks - 1) + ":t");
  EXPECT_EQ(lines[kShownTasks + 2], "-") << "all shown: no item stands for more";

  record.tasks.push_back("one too many");
  lines = outline(build(record));
  EXPECT_EQ(lines.size(), kShownTasks + 8);
  EXPECT_EQ(lines[kShownTasks + 1], "task-" + std::to_string(kShownTasks - 1) + ":t");
  EXPECT_EQ(lines[kShownTasks + 2], "task-more:\u2026");
  record.more = "5 more";
  EXPECT_EQ(outline(build(record))[kShownTasks + 2], "task-more:5 more");
}

TEST(TrayMenu, LongTaskLabelsAreShortenedByCharacters) {
  const std::string ellipsis = "\u2026";
  const std::string emoji = "\U0001F600";  // one character, four bytes
  EXPECT_EQ(shorten_task_label(std::string(48, 'x')), std::string(48, 'x'));
  EXPECT_EQ(shorten_task_label(std::string(49, 'x')), std::string(47, 'x') + ellipsis);
  std::string emojis;
  for (int i = 0; i < 48; ++i) emojis += emoji;
  EXPECT_EQ(shorten_task_label(emojis), emojis);
  EXPECT_EQ(shorten_task_label(emojis + "x"), emojis.substr(0, 47 * emoji.size()) + ellipsis);
  EXPECT_EQ(shorten_task_label(""), "");
}

TEST(TrayMenu, TitlesAreTrimmedOfUnicodeWhiteSpace) {
  struct Case {
    const char* title;
    const char* trimmed;
  };
  const Case cases[] = {
      {"  3 due  ", "3 due"},       {"\t\n3\r\n", "3"}, {"\u00a0\u20033 due\u3000", "3 due"}, {"   ", ""}, {"", ""},
      {"a \u2028 b", "a \u2028 b"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.title), c.trimmed) << c.title;
}

}  // namespace
}  // namespace voomi::navigation

namespace voomi::navigation {
namespace {

const char* kRecord = R"({"menu": {"title": "  3 due\u00a0", "heading": "Today", "tasks": ["a", "b"], "more": "1 more",
                          "newTask": "New", "open": "Open", "quit": "Quit"}})";

shell::Reply set_tray_from_page(const char* arguments) {
  shell::CommandCall call;
  call.name = "set_tray";
  call.arguments = shell::Json::parse(arguments);
  call.window = "main";
  call.webview = "main";
  call.origin = shell::testing::page_origin("app://localhost/index.html");
  return st::call(std::move(call));
}

using TrayIcon = StartedProgram;

TEST_F(TrayIcon, IsCreatedAtSetupWithTheStartupMenu) {
  ASSERT_EQ(recorder().trays.size(), 1u);
  const auto& tray = recorder().trays.at("voomi-tray");
  EXPECT_EQ(tray.options.id, "voomi-tray");
  EXPECT_EQ(tray.options.tooltip, "Voomi");
  EXPECT_TRUE(tray.options.icon_is_template);
  EXPECT_TRUE(tray.options.menu_on_left_click);
  EXPECT_EQ(tray.options.icon.width, 44u);
  EXPECT_EQ(tray.options.icon.height, 44u);
  EXPECT_FALSE(tray.title) << "no title until the page sends one";
  EXPECT_EQ(outline(tray.options.menu), (std::vector<std::string>{"!heading:Voomi", "-", "new_task:New task",
                                                                  "show:Open Voomi", "-", "quit:Quit Voomi"}));
}

TEST_F(TrayIcon, SetTrayReplacesTheMenuThenTheTitle) {
  ASSERT_EQ(set_tray_from_page(kRecord), shell::Reply(nullptr));
  EXPECT_EQ(log(), (std::vector<std::string>{"tray.menu voomi-tray", "tray.title voomi-tray"}));
  const auto& tray = recorder().trays.at("voomi-tray");
  EXPECT_EQ(outline(tray.options.menu),
            (std::vector<std::string>{"!heading:Today", "-", "task-0:a", "task-1:b", "task-more:1 more", "-",
                                      "new_task:New", "show:Open", "-", "quit:Quit"}));
  EXPECT_EQ(tray.title, "3 due");

  // A title of white space only removes the one shown.
  ASSERT_EQ(set_tray_from_page(R"({"menu": {"title": " \t\u3000", "heading": "H", "tasks": [], "newTask": "N",
                                            "open": "O", "quit": "Q"}})"),
            shell::Reply(nullptr));
  EXPECT_EQ(recorder().trays.at("voomi-tray").title, std::nullopt);
}

// A NUL would end the label at the platform's C strings: every label and the title show it as
// U+FFFD and keep what follows; it counts as one character when a task label is shortened.
TEST_F(TrayIcon, NulsInThePagesTextShowAsReplacementCharacters) {
  ASSERT_EQ(set_tray_from_page(R"({"menu": {"title": " ti\u0000tle ", "heading": "H\u0000d",
                                            "tasks": ["a\u0000b", "\u0000xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"],
                                            "more": "\u0000m", "newTask": "N\u0000", "open": "O\u0000",
                                            "quit": "Q\u0000"}})"),
            shell::Reply(nullptr));
  const auto& tray = recorder().trays.at("voomi-tray");
  const std::string r = "\uFFFD";
  EXPECT_EQ(outline(tray.options.menu),
            (std::vector<std::string>{"!heading:H" + r + "d", "-", "task-0:a" + r + "b",
                                      "task-1:" + r + std::string(46, 'x') + "\u2026", "task-more:" + r + "m", "-",
                                      "new_task:N" + r, "show:O" + r, "-", "quit:Q" + r}));
  EXPECT_EQ(tray.title, "ti" + r + "tle");
}

// The page's text cannot reach past its own label or line: a direction override ends with the
// label (right-to-left text is set apart, not taken out), and a line break is a space. A task label
// is cut to 48 characters before it is set apart, so the isolation is never what is cut.
TEST_F(TrayIcon, PageTextIsOneLineSetApartFromItsSurroundings) {
  const std::string hebrew = "\u05e9\u05dc\u05d5\u05dd";  // four characters
  std::string long_task;
  for (int i = 0; i < 13; ++i) long_task += hebrew;  // 52 characters
  const std::string record = R"({"menu": {"title": "\n\u202e5 due\n", "heading": "To\u202eday",
                                          "tasks": [")" +
                             long_task + R"(", "two\nlines", "a\u2069\u202eb"],
                                          "more": "more\r\n", "newTask": "N", "open": "O", "quit": "Q\u2067"}})";
  ASSERT_EQ(set_tray_from_page(record.c_str()), shell::Reply(nullptr));
  const auto& tray = recorder().trays.at("voomi-tray");
  const std::string fsi = "\u2068", pdi = "\u2069";
  EXPECT_EQ(outline(tray.options.menu),
            (std::vector<std::string>{"!heading:" + fsi + "To\u202eday" + pdi, "-",
                                      "task-0:" + fsi + long_task.substr(0, 47 * 2) + "\u2026" + pdi,
                                      "task-1:two lines", "task-2:" + fsi + "a\u202eb" + pdi, "task-more:more ", "-",
                                      "new_task:N", "show:O", "-", "quit:" + fsi + "Q\u2067" + pdi + pdi}));
  EXPECT_EQ(tray.title, fsi + "\u202e5 due" + pdi);
}

TEST_F(TrayIcon, AFailedStepIsReportedAndLeavesWhatTheStepsBeforeItDid) {
  ASSERT_EQ(set_tray_from_page(kRecord), shell::Reply(nullptr));
  const auto before = outline(recorder().trays.at("voomi-tray").options.menu);
  const char* other = R"({"menu": {"title": "x", "heading": "Other", "tasks": [], "newTask": "N", "open": "O",
                                    "quit": "Q"}})";

  // The menu cannot be replaced: nothing changes, the title is not tried.
  recorder().fail_set_tray_menu = "the panel went away";
  recorder().log.clear();
  EXPECT_EQ(set_tray_from_page(other), shell::Reply(std::unexpected("the panel went away")));
  EXPECT_EQ(log(), std::vector<std::string>{"tray.menu voomi-tray"});
  EXPECT_EQ(outline(recorder().trays.at("voomi-tray").options.menu), before);
  EXPECT_EQ(recorder().trays.at("voomi-tray").title, "3 due");

  // The title cannot be set: the new menu is installed already.
  recorder().fail_set_tray_menu.reset();
  recorder().fail_set_tray_title = "no label here";
  EXPECT_EQ(set_tray_from_page(other), shell::Reply(std::unexpected("no label here")));
  EXPECT_EQ(outline(recorder().trays.at("voomi-tray").options.menu)[0], "!heading:Other");
  EXPECT_EQ(recorder().trays.at("voomi-tray").title, "3 due");

  // A record that does not decode leaves the tray alone.
  recorder().log.clear();
  EXPECT_FALSE(set_tray_from_page(R"({"menu": {"title": "", "heading": "", "tasks": [], "newTask": "", "quit": ""}})"));
  EXPECT_TRUE(recorder().entries("tray.").empty());
}

TEST_F(TrayIcon, OnlyARightButtonReleaseShowsTheWindow) {
  using shell::ButtonState;
  using shell::MouseButton;
  using shell::TrayEventKind;
  const shell::TrayEvent ignored[] = {
      {TrayEventKind::Click, MouseButton::Left, ButtonState::Up},
      {TrayEventKind::Click, MouseButton::Middle, ButtonState::Up},
      {TrayEventKind::Click, MouseButton::Right, ButtonState::Down},
      {TrayEventKind::DoubleClick, MouseButton::Right, ButtonState::Up},
      {TrayEventKind::Enter, MouseButton::Right, ButtonState::Up},
      {TrayEventKind::Move, MouseButton::Right, ButtonState::Up},
      {TrayEventKind::Leave, MouseButton::Right, ButtonState::Up},
  };
  main_window().visible = false;
  for (const auto& event : ignored) st::tray_event("voomi-tray", event);
  EXPECT_TRUE(log().empty());
  EXPECT_FALSE(main_window().visible);

  st::tray_event("voomi-tray", {TrayEventKind::Click, MouseButton::Right, ButtonState::Up});
  EXPECT_EQ(log(), (std::vector<std::string>{"window.unminimize main", "window.show main", "window.focus main"}));
  EXPECT_TRUE(main_window().visible);
}

TEST(TrayWithoutIcon, SetTraySucceedsWithoutEffect) {
  // A start whose tray icon could not be created leaves the shell without one.
  auto app = app::build_app();
  ASSERT_TRUE(app);
  st::recorder().fail_create_tray = "no panel";
  ::testing::internal::CaptureStderr();
  (void)app->run(app::on_run_event);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Failed to setup app: error encountered during setup hook: no panel\n");
  st::recorder().log.clear();
  EXPECT_EQ(set_tray(app->handle(), startup_tray_menu()), shell::Reply(nullptr));
  EXPECT_TRUE(st::recorder().entries("tray.").empty());
}

}  // namespace
}  // namespace voomi::navigation
