#include <gtest/gtest.h>

#include "fixture.hpp"
#include "reminders/reminders.hpp"

namespace voomi::testing {
namespace {

namespace st = shell::testing;

class Commands : public ProgramTest {};

TEST_F(Commands, DecodingFailuresCarryTheDecodersMessage) {
  struct Case {
    const char* command;
    const char* arguments;
    const char* error;
  };
  const Case cases[] = {
      {"open_url", "{}", "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {"open_url", R"({"url": 5})",
       "invalid args `url` for command `open_url`: invalid type: integer `5`, expected a string"},
      {"open_url", R"({"url": null})",
       "invalid args `url` for command `open_url`: invalid type: null, expected a string"},
      {"open_url", R"({"url": ["x"]})",
       "invalid args `url` for command `open_url`: invalid type: sequence, expected a string"},
      {"open_url", "[]", "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {"sign_in_with_browser", R"({"url": true})",
       "invalid args `url` for command `sign_in_with_browser`: invalid type: boolean `true`, expected a string"},
      {"schedule_notifications", R"({"items": {}})",
       "invalid args `items` for command `schedule_notifications`: invalid type: map, expected a sequence"},
      {"schedule_notifications", R"({"items": [{"at": 1.5, "title": "", "body": "", "path": ""}]})",
       "invalid args `items` for command `schedule_notifications`: invalid type: floating point `1.5`, expected u64"},
      {"schedule_notifications", R"({"items": [{"at": 2.0, "title": "", "body": "", "path": ""}]})",
       "invalid args `items` for command `schedule_notifications`: invalid type: floating point `2.0`, expected u64"},
      {"schedule_notifications", R"({"items": [{"at": 1e3, "title": "", "body": "", "path": ""}]})",
       "invalid args `items` for command `schedule_notifications`: invalid type: floating point `1000.0`, expected "
       "u64"},
      {"schedule_notifications", R"({"items": [{"at": -1, "title": "", "body": "", "path": ""}]})",
       "invalid args `items` for command `schedule_notifications`: invalid value: integer `-1`, expected u64"},
      {"schedule_notifications", R"({"items": [{"at": "5", "title": "", "body": "", "path": ""}]})",
       "invalid args `items` for command `schedule_notifications`: invalid type: string \"5\", expected u64"},
      {"schedule_notifications", R"({"items": [{"at": 1, "body": "", "path": ""}]})",
       "invalid args `items` for command `schedule_notifications`: missing field `title`"},
      {"schedule_notifications", R"({"items": [{"title": 7, "path": ""}]})",
       "invalid args `items` for command `schedule_notifications`: invalid type: integer `7`, expected a string"},
      {"schedule_notifications", R"({"items": [[1, "t", "b"]]})",
       "invalid args `items` for command `schedule_notifications`: invalid length 3, expected struct Scheduled with 4 "
       "elements"},
      {"schedule_notifications", R"({"items": [[1, "t", "b", "p", "x"]]})",
       "invalid args `items` for command `schedule_notifications`: invalid length 5, expected fewer elements in array"},
      {"schedule_notifications", R"({"items": ["soon"]})",
       "invalid args `items` for command `schedule_notifications`: invalid type: string \"soon\", expected struct "
       "Scheduled"},
      {"set_tray", R"({"menu": {"title": "", "heading": "", "tasks": [], "newTask": "", "quit": ""}})",
       "invalid args `menu` for command `set_tray`: missing field `open`"},
      {"set_tray", R"({"menu": {"title": "", "heading": "", "tasks": [], "newtask": "", "open": "", "quit": ""}})",
       "invalid args `menu` for command `set_tray`: missing field `newTask`"},
      {"set_tray", R"({"menu": {"title": "", "heading": "", "tasks": [1], "newTask": "", "open": "", "quit": ""}})",
       "invalid args `menu` for command `set_tray`: invalid type: integer `1`, expected a string"},
      {"set_tray",
       R"({"menu": {"title": "", "heading": "", "tasks": [], "more": 3, "newTask": "", "open": "", "quit": ""}})",
       "invalid args `menu` for command `set_tray`: invalid type: integer `3`, expected a string"},
      {"set_tray", R"({"menu": ["", "", []]})",
       "invalid args `menu` for command `set_tray`: invalid length 3, expected struct TrayMenu with 7 elements"},
      {"set_tray", R"({"menu": ["", "", [], null, "", "", "", ""]})",
       "invalid args `menu` for command `set_tray`: invalid length 8, expected fewer elements in array"},
      {"set_tray", R"({"menu": "tray"})",
       "invalid args `menu` for command `set_tray`: invalid type: string \"tray\", expected struct TrayMenu"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(invoke(c.command, c.arguments)), c.error) << c.arguments;
}

TEST_F(Commands, BytesPayloadIsRefusedPerKey) {
  shell::CommandCall call;
  call.name = "schedule_notifications";
  call.arguments = std::vector<std::uint8_t>{1, 2, 3};
  call.window = call.webview = "main";
  call.origin = shell::testing::page_origin("app://localhost/index.html");
  EXPECT_EQ(error_of(st::call(call)),
            "invalid args `items` for command `schedule_notifications`: command schedule_notifications expected a "
            "value for key items but the IPC call used a bytes payload");
}

TEST_F(Commands, UnreadableArgumentsFailEveryKeyWithTheirReason) {
  shell::CommandCall call;
  call.name = "open_url";
  call.window = call.webview = "main";
  call.origin = shell::testing::page_origin("app://localhost/index.html");
  call.arguments = shell::UnreadableArguments{"the reason"};
  EXPECT_EQ(error_of(st::call(call)), "invalid args `url` for command `open_url`: the reason");
}

TEST_F(Commands, NamesAreExactAndRefusedAtAdmission) {
  for (const char* name : {"Open_url", "OPEN_URL", "open_url ", "openUrl", "unknown", "plugin:opener|open_url"})
    EXPECT_EQ(error_of(invoke(name, R"({"url": "https://example.com"})")),
              std::string("Command ") + name + " not allowed by ACL");
  EXPECT_TRUE(st::recorder().opened.empty());
}

TEST_F(Commands, ScheduleReplacesThePendingListWholesale) {
  auto store = handle().state<reminders::Reminders>();
  ASSERT_TRUE(store);
  const char* two = R"({"items": [{"at": 20, "title": "A", "body": "a", "path": "/a", "extra": 1},
                                  [5, "B", "b", "/b"], {"path": "/a", "body": "a", "title": "A", "at": 20}]})";
  ASSERT_TRUE(invoke("schedule_notifications", two));
  const std::vector<reminders::Scheduled> expected = {{20, "A", "a", "/a"}, {5, "B", "b", "/b"}, {20, "A", "a", "/a"}};
  EXPECT_EQ(store->pending(), expected) << "kept in the page's order, duplicates included";

  // One bad element fails the whole call and keeps what was there.
  EXPECT_EQ(error_of(invoke(
                "schedule_notifications",
                R"({"items": [{"at": 1, "title": "", "body": "", "path": ""}, {"at": 1, "title": "", "body": ""}]})")),
            "invalid args `items` for command `schedule_notifications`: missing field `path`");
  EXPECT_EQ(store->pending(), expected);

  EXPECT_EQ(invoke("schedule_notifications", R"({"items": [], "extra": true})"), shell::Reply(nullptr));
  EXPECT_TRUE(store->pending().empty());
}

TEST_F(Commands, SetTrayReachesTheTrayIcon) {
  EXPECT_EQ(invoke("set_tray", R"({"menu": {"title": " 3 ", "heading": "Today", "tasks": ["a"], "more": null,
                                            "newTask": "New", "open": "Open", "quit": "Quit"}})"),
            shell::Reply(nullptr));
  EXPECT_EQ(st::recorder().entries("tray."),
            (std::vector<std::string>{"tray.menu voomi-tray", "tray.title voomi-tray"}));
  EXPECT_EQ(st::recorder().trays.at("voomi-tray").title, "3");
}

TEST_F(Commands, SignInChecksTheAddressThenOpensWhatWasChecked) {
  EXPECT_EQ(error_of(invoke("sign_in_with_browser", R"({"url": "http://voomi.app/login"})")),
            "Sign-in pages must use https");
  EXPECT_EQ(error_of(invoke("sign_in_with_browser", R"({"url": "/login"})")), "relative URL without a base");
  EXPECT_EQ(invoke("sign_in_with_browser", R"({"url": "HTTPS://Voomi.app/login?next=%2Fapp"})"), shell::Reply(nullptr));
  EXPECT_EQ(st::recorder().opened, std::vector<std::string>{"https://voomi.app/login?next=%2Fapp"});
}

}  // namespace
}  // namespace voomi::testing
