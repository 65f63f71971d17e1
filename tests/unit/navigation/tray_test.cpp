#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "navigation/tray.hpp"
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
  EXPECT_EQ(outline(build(startup_tray_menu())),
            (std::vector<std::string>{"!heading:Voomi", "-", "new_task:New task", "show:Open Voomi", "-",
                                      "quit:Quit Voomi"}));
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
      {"  3 due  ", "3 due"}, {"\t\n3\r\n", "3"}, {"\u00a0\u20033 due\u3000", "3 due"},
      {"   ", ""},            {"", ""},           {"a \u2028 b", "a \u2028 b"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.title), c.trimmed) << c.title;
}

}  // namespace
}  // namespace voomi::navigation
