#include "context_menu_items.hpp"

#include <gtest/gtest.h>

namespace {

using shell::LinkOpening;
using shell::detail::MenuEntry;
using shell::detail::MenuItemKind;
using shell::detail::open_link_label;
using shell::detail::plan_context_menu;
using K = MenuItemKind;

// The menu as the kinds of its entries, the program's opening item as `OpenLink`.
std::vector<K> shown(const std::vector<K>& engine, LinkOpening link) {
  std::vector<K> kinds;
  for (const auto& entry : plan_context_menu(engine, link))
    kinds.push_back(entry.source == MenuEntry::Source::OpenLink ? K::OpenLink : engine.at(entry.index));
  return kinds;
}

TEST(ContextMenu, NoneOfABrowsersItemsEverShows) {
  const K browser[] = {K::OpenLinkInNewWindow,
                       K::DownloadLink,
                       K::OpenImageInNewWindow,
                       K::DownloadImage,
                       K::OpenFrameInNewWindow,
                       K::OpenMediaInNewWindow,
                       K::DownloadMedia,
                       K::Back,
                       K::Forward,
                       K::Stop,
                       K::Reload,
                       K::InspectElement,
                       K::Share,
                       K::Services,
                       K::SearchWeb,
                       K::QuickNote,
                       K::Other};
  for (K kind : browser)
    for (LinkOpening link : {LinkOpening::Nowhere, LinkOpening::InWindow, LinkOpening::Outside}) {
      const auto expected =
          link == LinkOpening::Nowhere ? std::vector<K>{K::Copy} : std::vector<K>{K::OpenLink, K::Separator, K::Copy};
      EXPECT_EQ(shown({kind, K::Separator, K::Copy}, link), expected)
          << static_cast<int>(kind) << " " << static_cast<int>(link);
    }
}

TEST(ContextMenu, ImagesAndMediaCanBeCopiedAndPlayedButNotSavedOrOpened) {
  const std::vector<K> engine = {K::OpenImageInNewWindow, K::DownloadImage,   K::CopyImage,
                                 K::CopyImageAddress,     K::Separator,       K::MediaControl,
                                 K::MediaControl,         K::Separator,       K::OpenMediaInNewWindow,
                                 K::DownloadMedia,        K::CopyMediaAddress};
  EXPECT_EQ(shown(engine, LinkOpening::Nowhere),
            (std::vector<K>{K::CopyImage, K::CopyImageAddress, K::Separator, K::MediaControl, K::MediaControl,
                            K::Separator, K::CopyMediaAddress}));
}

TEST(ContextMenu, ALinkOffersTheProgramsOpeningInPlaceOfTheEngines) {
  // The engine's menu over a link with an image inside it.
  const std::vector<K> engine = {K::OpenLink,      K::OpenLinkInNewWindow, K::DownloadLink,
                                 K::CopyLink,      K::Separator,           K::OpenImageInNewWindow,
                                 K::DownloadImage, K::CopyImage,           K::CopyImageAddress};
  const auto plan = plan_context_menu(engine, LinkOpening::Outside);
  ASSERT_EQ(plan.size(), 5u);
  EXPECT_EQ(plan[0], (MenuEntry{MenuEntry::Source::OpenLink}));
  EXPECT_EQ(plan[1], (MenuEntry{MenuEntry::Source::Engine, 3}));
  EXPECT_EQ(shown(engine, LinkOpening::InWindow),
            (std::vector<K>{K::OpenLink, K::CopyLink, K::Separator, K::CopyImage, K::CopyImageAddress}));
  // A link that opens nowhere (javascript:, a local file) can still be copied.
  EXPECT_EQ(shown({K::OpenLink, K::OpenLinkInNewWindow, K::DownloadLink, K::CopyLink}, LinkOpening::Nowhere),
            (std::vector<K>{K::CopyLink}));
  // An engine that offers no Open Link for it gets the program's first.
  EXPECT_EQ(shown({K::CopyLink}, LinkOpening::InWindow), (std::vector<K>{K::OpenLink, K::CopyLink}));
}

TEST(ContextMenu, TheSystemsServicesStayWhereTheyActInTheWindowAndNeverHandThePageOut) {
  // Selected text: look it up, translate it, hear it, copy it; no web search, no sharing.
  EXPECT_EQ(shown({K::LookUp, K::Translate, K::Separator, K::SearchWeb, K::Separator, K::Copy, K::Separator, K::Speech,
                   K::Share},
                  LinkOpening::Nowhere),
            (std::vector<K>{K::LookUp, K::Translate, K::Separator, K::Copy, K::Separator, K::Speech}));
  // A text field: its spelling, its editing submenus (unnamed by the engine), Writing Tools; no note.
  EXPECT_EQ(shown({K::SpellingGuess, K::Separator, K::Cut, K::Copy, K::Paste, K::Separator, K::Share, K::Unnamed,
                   K::SpellingMenu, K::Unnamed, K::Speech, K::WritingTools, K::QuickNote},
                  LinkOpening::Nowhere),
            (std::vector<K>{K::SpellingGuess, K::Separator, K::Cut, K::Copy, K::Paste, K::Separator, K::Unnamed,
                            K::SpellingMenu, K::Unnamed, K::Speech, K::WritingTools}));
  // A link is not shared past the window's rules: it opens as they say, or is copied.
  EXPECT_EQ(shown({K::OpenLink, K::OpenLinkInNewWindow, K::DownloadLink, K::Separator, K::CopyLink, K::Share},
                  LinkOpening::Outside),
            (std::vector<K>{K::OpenLink, K::Separator, K::CopyLink}));
  // The other programs' services, which AppKit adds to a menu as it opens, are not offered.
  EXPECT_FALSE(shell::detail::keeps_menu_item(K::Services));
  EXPECT_TRUE(shell::detail::keeps_menu_item(K::LookUp));
}

TEST(ContextMenu, SeparatorsOnlySeparateAndAnEmptyMenuIsNone) {
  // The page itself: history and loading only, so no menu.
  EXPECT_TRUE(
      plan_context_menu({K::Back, K::Forward, K::Stop, K::Separator, K::InspectElement}, LinkOpening::Nowhere).empty());
  EXPECT_TRUE(plan_context_menu({}, LinkOpening::Nowhere).empty());
  // A misspelt word in a text field: suggestions, then the editing items, separated once each.
  const std::vector<K> field = {K::SpellingGuess, K::SpellingGuess, K::Separator, K::IgnoreSpelling, K::LearnSpelling,
                                K::Separator,     K::Separator,     K::Cut,       K::Copy,           K::Paste,
                                K::Delete,        K::Separator,     K::SelectAll, K::Separator,      K::InsertEmoji,
                                K::Separator,     K::InspectElement};
  EXPECT_EQ(shown(field, LinkOpening::Nowhere),
            (std::vector<K>{K::SpellingGuess, K::SpellingGuess, K::Separator, K::IgnoreSpelling, K::LearnSpelling,
                            K::Separator, K::Cut, K::Copy, K::Paste, K::Delete, K::Separator, K::SelectAll,
                            K::Separator, K::InsertEmoji}));
  EXPECT_EQ(shown({K::Separator, K::Back, K::Separator, K::Copy, K::Separator, K::Reload}, LinkOpening::Nowhere),
            (std::vector<K>{K::Copy}));
}

TEST(ContextMenu, TheOpeningItemSaysWhereTheLinkGoes) {
  EXPECT_EQ(open_link_label(LinkOpening::InWindow, "https://voomi.app/app/week"), "Open Link");
  EXPECT_EQ(open_link_label(LinkOpening::Outside, "https://example.com/"), "Open Link in Browser");
  EXPECT_EQ(open_link_label(LinkOpening::Outside, "MailTo:someone@example.com"), "Open Link in Mail Program");
  EXPECT_EQ(open_link_label(LinkOpening::Outside, "https://example.com/?mailto:x"), "Open Link in Browser");
  EXPECT_EQ(open_link_label(LinkOpening::Nowhere, "https://example.com/"), "");
}

}  // namespace
