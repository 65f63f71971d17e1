#include "mac_context_menu.hpp"

#include <algorithm>
#include <iterator>
#include <string>

namespace shell::detail {

namespace {

struct Named {
  std::string_view identifier;
  MenuItemKind kind;
};

// The identifiers WebKit gives its items, by what the item does.
constexpr Named kIdentifiers[] = {
    {"WKMenuItemIdentifierOpenLink", MenuItemKind::OpenLink},
    {"WKMenuItemIdentifierOpenLinkInNewWindow", MenuItemKind::OpenLinkInNewWindow},
    {"WKMenuItemIdentifierDownloadLinkedFile", MenuItemKind::DownloadLink},
    {"WKMenuItemIdentifierCopyLink", MenuItemKind::CopyLink},
    {"WKMenuItemIdentifierOpenImageInNewWindow", MenuItemKind::OpenImageInNewWindow},
    {"WKMenuItemIdentifierDownloadImage", MenuItemKind::DownloadImage},
    {"WKMenuItemIdentifierCopyImage", MenuItemKind::CopyImage},
    {"WKMenuItemIdentifierCopySubject", MenuItemKind::CopyImage},  // an image's subject, cut out
    {"WKMenuItemIdentifierRevealImage", MenuItemKind::LookUp},     // Look Up of an image's subject
    {"WKMenuItemIdentifierOpenFrameInNewWindow", MenuItemKind::OpenFrameInNewWindow},
    {"WKMenuItemIdentifierOpenMediaInNewWindow", MenuItemKind::OpenMediaInNewWindow},
    {"WKMenuItemIdentifierDownloadMedia", MenuItemKind::DownloadMedia},
    {"WKMenuItemIdentifierCopyMediaLink", MenuItemKind::CopyMediaAddress},
    {"WKMenuItemIdentifierShowHideMediaControls", MenuItemKind::MediaControl},
    {"WKMenuItemIdentifierToggleFullScreen", MenuItemKind::MediaControl},
    {"WKMenuItemIdentifierToggleEnhancedFullScreen", MenuItemKind::MediaControl},  // picture in picture
    {"WKMenuItemIdentifierToggleVideoViewer", MenuItemKind::MediaControl},
    {"WKMenuItemIdentifierPlayAllAnimations", MenuItemKind::MediaControl},
    {"WKMenuItemIdentifierPauseAllAnimations", MenuItemKind::MediaControl},
    {"WKMenuItemIdentifierPlayAnimation", MenuItemKind::MediaControl},
    {"WKMenuItemIdentifierPauseAnimation", MenuItemKind::MediaControl},
    {"WKMenuItemIdentifierGoBack", MenuItemKind::Back},
    {"WKMenuItemIdentifierGoForward", MenuItemKind::Forward},
    {"WKMenuItemIdentifierReload", MenuItemKind::Reload},
    {"WKMenuItemIdentifierCopy", MenuItemKind::Copy},
    {"WKMenuItemIdentifierPaste", MenuItemKind::Paste},
    {"WKMenuItemIdentifierSpellingMenu", MenuItemKind::SpellingMenu},
    {"WKMenuItemIdentifierShowSpellingPanel", MenuItemKind::SpellingMenu},
    {"WKMenuItemIdentifierCheckSpelling", MenuItemKind::SpellingMenu},
    {"WKMenuItemIdentifierCheckSpellingWhileTyping", MenuItemKind::SpellingMenu},
    {"WKMenuItemIdentifierCheckGrammarWithSpelling", MenuItemKind::SpellingMenu},
    {"WKMenuItemIdentifierLookUp", MenuItemKind::LookUp},
    {"WKMenuItemIdentifierTranslate", MenuItemKind::Translate},
    {"WKMenuItemIdentifierSpeechMenu", MenuItemKind::Speech},
    {"WKMenuItemIdentifierWritingTools", MenuItemKind::WritingTools},
    {"WKMenuItemIdentifierProofread", MenuItemKind::WritingTools},
    {"WKMenuItemIdentifierRewrite", MenuItemKind::WritingTools},
    {"WKMenuItemIdentifierSummarize", MenuItemKind::WritingTools},
    {"WKMenuItemIdentifierShareMenu", MenuItemKind::Share},
    {"WKMenuItemIdentifierSearchWeb", MenuItemKind::SearchWeb},
    {"WKMenuItemIdentifierAddHighlightToCurrentQuickNote", MenuItemKind::QuickNote},
    {"WKMenuItemIdentifierAddHighlightToNewQuickNote", MenuItemKind::QuickNote},
    {"WKMenuItemIdentifierInspectElement", MenuItemKind::InspectElement},
};

// WebKit's documented menu item tags (WebMenuItemTag…), 1 to 23, in their order. Later values are
// the engine's own and have changed between releases: an item that has only such a tag is Unnamed.
constexpr MenuItemKind kTags[] = {
    MenuItemKind::OpenLinkInNewWindow,   // 1
    MenuItemKind::DownloadLink,          // 2
    MenuItemKind::CopyLink,              // 3
    MenuItemKind::OpenImageInNewWindow,  // 4
    MenuItemKind::DownloadImage,         // 5
    MenuItemKind::CopyImage,             // 6
    MenuItemKind::OpenFrameInNewWindow,  // 7
    MenuItemKind::Copy,                  // 8
    MenuItemKind::Back,                  // 9
    MenuItemKind::Forward,               // 10
    MenuItemKind::Stop,                  // 11
    MenuItemKind::Reload,                // 12
    MenuItemKind::Cut,                   // 13
    MenuItemKind::Paste,                 // 14
    MenuItemKind::SpellingGuess,         // 15
    MenuItemKind::NoGuessesFound,        // 16
    MenuItemKind::IgnoreSpelling,        // 17
    MenuItemKind::LearnSpelling,         // 18
    MenuItemKind::Other,                 // 19, WebMenuItemTagOther
    MenuItemKind::SearchWeb,             // 20, Search in Spotlight
    MenuItemKind::SearchWeb,             // 21
    MenuItemKind::LookUp,                // 22, Look Up in Dictionary
    MenuItemKind::Other,                 // 23, Open with the default application: another program
};

bool is_link_menu(const std::vector<MenuItemKind>& engine) {
  return std::any_of(engine.begin(), engine.end(),
                     [](MenuItemKind kind) { return kind == MenuItemKind::OpenLink || kind == MenuItemKind::CopyLink; });
}

}  // namespace

MenuItemKind mac_menu_item_kind(const MacMenuItem& item) {
  if (item.separator) return MenuItemKind::Separator;
  if (!item.identifier.empty()) {
    for (const auto& named : kIdentifiers)
      if (named.identifier == item.identifier) return named.kind;
    return MenuItemKind::Other;
  }
  constexpr auto kDocumentedTags = static_cast<std::int64_t>(std::size(kTags));
  if (item.tag >= 1 && item.tag <= kDocumentedTags) return kTags[item.tag - 1];
  return MenuItemKind::Unnamed;
}

LinkOpening mac_link_opening(const std::vector<MenuItemKind>& engine, std::string_view reported,
                             const LinkOpeningQuery& query) {
  if (reported.empty() || !query || !is_link_menu(engine)) return LinkOpening::Nowhere;
  return query(std::string(reported));
}

}  // namespace shell::detail
