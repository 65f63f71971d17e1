#include "navigation/menu_bar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "shell/builder.hpp"

namespace voomi::navigation {
namespace {

using shell::Predefined;

std::string name_of(Predefined kind) {
  switch (kind) {
    case Predefined::About:
      return "About";
    case Predefined::Services:
      return "Services";
    case Predefined::Hide:
      return "Hide";
    case Predefined::HideOthers:
      return "HideOthers";
    case Predefined::ShowAll:
      return "ShowAll";
    case Predefined::Quit:
      return "Quit";
    case Predefined::CloseWindow:
      return "CloseWindow";
    case Predefined::Undo:
      return "Undo";
    case Predefined::Redo:
      return "Redo";
    case Predefined::Cut:
      return "Cut";
    case Predefined::Copy:
      return "Copy";
    case Predefined::Paste:
      return "Paste";
    case Predefined::SelectAll:
      return "SelectAll";
    case Predefined::Fullscreen:
      return "Fullscreen";
    case Predefined::Minimize:
      return "Minimize";
    case Predefined::Zoom:
      return "Zoom";
    case Predefined::BringAllToFront:
      return "BringAllToFront";
  }
  return "?";
}

// "[Title]" for a submenu, then its items: "id|label|accelerator" ("!" before a disabled one),
// "<Kind>" (with "=label" when it has its own) for predefined items and "-" for separators.
void outline(const std::vector<shell::MenuItem>& items, std::vector<std::string>& lines) {
  for (const auto& item : items) {
    if (const auto* own = std::get_if<shell::OwnItem>(&item.value)) {
      lines.push_back((own->enabled ? "" : "!") + own->id + "|" + own->label + "|" + own->accelerator.value_or(""));
    } else if (const auto* predefined = std::get_if<shell::PredefinedItem>(&item.value)) {
      lines.push_back("<" + name_of(predefined->kind) + ">" + (predefined->label ? "=" + *predefined->label : ""));
    } else if (const auto* sub = std::get_if<shell::Submenu>(&item.value)) {
      lines.push_back("[" + sub->title + "]");
      outline(sub->items, lines);
    } else {
      lines.emplace_back("-");
    }
  }
}

TEST(MenuBar, TheWholeTree) {
  auto menu = build_menu_bar(shell::AppHandle(nullptr));
  ASSERT_TRUE(menu) << menu.error().message;
  for (const auto& item : menu->items) EXPECT_TRUE(std::holds_alternative<shell::Submenu>(item.value));
  std::vector<std::string> lines;
  outline(menu->items, lines);
  const std::vector<std::string> expected = {
      "[Voomi]",
      "<About>",
      "-",
      "settings|Settings\u2026|CmdOrCtrl+,",
      "-",
      "<Services>",
      "-",
      "<Hide>",
      "<HideOthers>",
      "<ShowAll>",
      "-",
      "<Quit>",
      "[File]",
      "new_task|New Task|CmdOrCtrl+N",
      "-",
      "morning|Morning Plan|",
      "evening|Evening Review|",
      "-",
      "<CloseWindow>",
      "[Edit]",
      "<Undo>",
      "<Redo>",
      "-",
      "<Cut>",
      "<Copy>",
      "<Paste>",
      "<SelectAll>",
      "[View]",
      "today|Today|CmdOrCtrl+1",
      "week|Week|CmdOrCtrl+2",
      "month|Month|CmdOrCtrl+3",
      "stats|Statistics|CmdOrCtrl+4",
      "-",
      "reload|Reload|CmdOrCtrl+R",
      "-",
      "<Fullscreen>",
      "[Window]",
      "<Minimize>",
      "<Zoom>",
      "-",
      "<BringAllToFront>",
      "[Help]",
      "website|Voomi Website|",
      "support|Voomi Support|",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace voomi::navigation
