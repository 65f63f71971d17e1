#include "mac_context_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell::detail {
namespace {

using K = MenuItemKind;

// WebKit's menu as AppKit shows it: an item with an identifier, an item with a tag only, a separator.
MacMenuItem named(std::string_view identifier) { return {identifier, 0, false}; }
MacMenuItem tagged(std::int64_t tag) { return {{}, tag, false}; }
constexpr MacMenuItem kSeparator{{}, 0, true};

// The kinds of what the menu shows, the program's opening item as OpenLink.
std::vector<K> shown(const std::vector<MacMenuItem>& menu, LinkOpening link) {
  std::vector<K> engine;
  for (const auto& item : menu) engine.push_back(mac_menu_item_kind(item));
  std::vector<K> kinds;
  for (const auto& entry : plan_context_menu(engine, link))
    kinds.push_back(entry.source == MenuEntry::Source::OpenLink ? K::OpenLink : engine.at(entry.index));
  return kinds;
}

TEST(MacContextMenu, AFieldKeepsItsSpellingEditingAndTextServices) {
  // A misspelt word in a text field on macOS 12: the guesses and Cut have tags only, the editing
  // submenus (Font, Spelling and Grammar, Substitutions) neither an identifier nor a tag.
  const std::vector<MacMenuItem> menu = {tagged(15),
                                         tagged(15),
                                         kSeparator,
                                         tagged(17),
                                         tagged(18),
                                         kSeparator,
                                         named("WKMenuItemIdentifierLookUp"),
                                         named("WKMenuItemIdentifierTranslate"),
                                         named("WKMenuItemIdentifierSearchWeb"),
                                         kSeparator,
                                         tagged(13),
                                         named("WKMenuItemIdentifierCopy"),
                                         named("WKMenuItemIdentifierPaste"),
                                         kSeparator,
                                         named("WKMenuItemIdentifierShareMenu"),
                                         tagged(0),
                                         tagged(0),
                                         tagged(0),
                                         named("WKMenuItemIdentifierSpeechMenu"),
                                         kSeparator,
                                         named("WKMenuItemIdentifierInspectElement")};
  EXPECT_EQ(shown(menu, LinkOpening::Nowhere),
            (std::vector<K>{K::SpellingGuess, K::SpellingGuess, K::Separator, K::IgnoreSpelling, K::LearnSpelling,
                            K::Separator, K::LookUp, K::Translate, K::Separator, K::Cut, K::Copy, K::Paste,
                            K::Separator, K::Unnamed, K::Unnamed, K::Unnamed, K::Speech}));
  // macOS 13 names the spelling submenu and its items.
  EXPECT_EQ(mac_menu_item_kind(named("WKMenuItemIdentifierSpellingMenu")), K::SpellingMenu);
  EXPECT_EQ(mac_menu_item_kind(named("WKMenuItemIdentifierCheckSpellingWhileTyping")), K::SpellingMenu);
}

TEST(MacContextMenu, ALinksMenuOpensItByTheProgramsRulesAndCopiesIt) {
  const std::vector<MacMenuItem> menu = {named("WKMenuItemIdentifierOpenLink"),
                                         named("WKMenuItemIdentifierOpenLinkInNewWindow"),
                                         named("WKMenuItemIdentifierDownloadLinkedFile"),
                                         kSeparator,
                                         named("WKMenuItemIdentifierCopyLink"),
                                         named("WKMenuItemIdentifierShareMenu"),
                                         kSeparator,
                                         named("WKMenuItemIdentifierOpenImageInNewWindow"),
                                         named("WKMenuItemIdentifierDownloadImage"),
                                         named("WKMenuItemIdentifierCopyImage")};
  EXPECT_EQ(shown(menu, LinkOpening::Outside),
            (std::vector<K>{K::OpenLink, K::Separator, K::CopyLink, K::Separator, K::CopyImage}));
  EXPECT_EQ(shown(menu, LinkOpening::Nowhere), (std::vector<K>{K::CopyLink, K::Separator, K::CopyImage}));
}

TEST(MacContextMenu, ThePagesOwnMenuOfHistoryAndLoadingIsNoMenu) {
  // Stop has its tag only.
  EXPECT_TRUE(shown({named("WKMenuItemIdentifierGoBack"), named("WKMenuItemIdentifierGoForward"), tagged(11),
                     named("WKMenuItemIdentifierReload"), kSeparator, named("WKMenuItemIdentifierInspectElement")},
                    LinkOpening::Nowhere)
                  .empty());
}

TEST(MacContextMenu, WhatTheTableCannotNameIsDropped) {
  // An identifier the table does not know, WebKit's or anyone's, whatever its tag says.
  EXPECT_EQ(mac_menu_item_kind({"WKMenuItemIdentifierSomethingNew", 8, false}), K::Other);
  EXPECT_EQ(mac_menu_item_kind({"com.example.extra", 0, false}), K::Other);
  EXPECT_EQ(mac_menu_item_kind(named("WKMenuItemIdentifierCopyLinkWithHighlight")), K::Other);
  // A prefix or an extension of a known identifier is not that identifier.
  EXPECT_EQ(mac_menu_item_kind(named("WKMenuItemIdentifierCopyLinkX")), K::Other);
  EXPECT_EQ(mac_menu_item_kind(named("WKMenuItemIdentifierCop")), K::Other);
  // The documented tags that hand something to another program, or say nothing.
  EXPECT_EQ(mac_menu_item_kind(tagged(19)), K::Other);
  EXPECT_EQ(mac_menu_item_kind(tagged(20)), K::SearchWeb);
  EXPECT_EQ(mac_menu_item_kind(tagged(23)), K::Other);
  // Tags past the documented ones, or below them, name nothing: the engine's unnamed items.
  EXPECT_EQ(mac_menu_item_kind(tagged(24)), K::Unnamed);
  EXPECT_EQ(mac_menu_item_kind(tagged(-1)), K::Unnamed);
  // A separator is one whatever else it carries.
  EXPECT_EQ(mac_menu_item_kind({"WKMenuItemIdentifierCopy", 8, true}), K::Separator);
}

TEST(MacContextMenu, TheReportedLinkOpensOnlyInALinksMenu) {
  std::vector<std::string> asked;
  const LinkOpeningQuery query = [&](const std::string& url) {
    asked.push_back(url);
    return url.starts_with("https://voomi.app/") ? LinkOpening::InWindow : LinkOpening::Outside;
  };
  const std::vector<K> link = {K::OpenLink, K::CopyLink};
  EXPECT_EQ(mac_link_opening(link, "https://voomi.app/app/week", query), LinkOpening::InWindow);
  EXPECT_EQ(mac_link_opening({K::CopyLink}, "https://example.com/", query), LinkOpening::Outside);
  // The report is the query's word for word, a NUL and what follows included.
  EXPECT_EQ(mac_link_opening(link, std::string_view("https://voomi.app/\0x", 20), query), LinkOpening::InWindow);
  EXPECT_EQ(asked.back(), std::string("https://voomi.app/\0x", 20));
  asked.clear();
  // A report left from a menu that never opened, in a menu that is not a link's: nothing opens.
  EXPECT_EQ(mac_link_opening({K::Copy, K::Paste}, "https://example.com/", query), LinkOpening::Nowhere);
  // No report, or no rules for links: nothing opens.
  EXPECT_EQ(mac_link_opening(link, "", query), LinkOpening::Nowhere);
  EXPECT_EQ(mac_link_opening(link, "https://example.com/", LinkOpeningQuery{}), LinkOpening::Nowhere);
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace shell::detail
