#include "context_menu_items.hpp"

#include <algorithm>

namespace shell::detail {

namespace {

enum class Keep { Yes, No };

struct Rule {
  MenuItemKind kind;
  Keep keep;
};

// What stays. Anything that would open a window or save a file is gone, the page's own history
// and loading are the app's business, and the inspector is a developer's tool. The system's
// services stay where they act in the window, as in any of the system's own text fields; those
// that hand the page's links, images or text to another program go: a link leaves the window only
// through the program's opening item, by the window's rules, and the menu bar's Services submenu
// still offers the other programs' services for a selection, when the user goes there for them.
constexpr Rule kRules[] = {
    {MenuItemKind::Separator, Keep::Yes},
    {MenuItemKind::OpenLink, Keep::No},  // the program's own item takes its place
    {MenuItemKind::OpenLinkInNewWindow, Keep::No},
    {MenuItemKind::DownloadLink, Keep::No},
    {MenuItemKind::CopyLink, Keep::Yes},
    {MenuItemKind::OpenImageInNewWindow, Keep::No},
    {MenuItemKind::DownloadImage, Keep::No},
    {MenuItemKind::CopyImage, Keep::Yes},
    {MenuItemKind::CopyImageAddress, Keep::Yes},
    {MenuItemKind::OpenFrameInNewWindow, Keep::No},
    {MenuItemKind::OpenMediaInNewWindow, Keep::No},
    {MenuItemKind::DownloadMedia, Keep::No},
    {MenuItemKind::CopyMediaAddress, Keep::Yes},
    {MenuItemKind::MediaControl, Keep::Yes},
    {MenuItemKind::Back, Keep::No},
    {MenuItemKind::Forward, Keep::No},
    {MenuItemKind::Stop, Keep::No},
    {MenuItemKind::Reload, Keep::No},
    {MenuItemKind::Cut, Keep::Yes},
    {MenuItemKind::Copy, Keep::Yes},
    {MenuItemKind::Paste, Keep::Yes},
    {MenuItemKind::PasteAsPlainText, Keep::Yes},
    {MenuItemKind::Delete, Keep::Yes},
    {MenuItemKind::SelectAll, Keep::Yes},
    {MenuItemKind::InsertEmoji, Keep::Yes},
    {MenuItemKind::InputMethods, Keep::Yes},
    {MenuItemKind::Unicode, Keep::Yes},
    {MenuItemKind::TextStyle, Keep::Yes},
    {MenuItemKind::SpellingGuess, Keep::Yes},
    {MenuItemKind::NoGuessesFound, Keep::Yes},
    {MenuItemKind::IgnoreSpelling, Keep::Yes},
    {MenuItemKind::LearnSpelling, Keep::Yes},
    {MenuItemKind::IgnoreGrammar, Keep::Yes},
    {MenuItemKind::SpellingMenu, Keep::Yes},
    {MenuItemKind::LookUp, Keep::Yes},
    {MenuItemKind::Translate, Keep::Yes},
    {MenuItemKind::Speech, Keep::Yes},
    {MenuItemKind::WritingTools, Keep::Yes},
    {MenuItemKind::Share, Keep::No},
    {MenuItemKind::Services, Keep::No},
    {MenuItemKind::SearchWeb, Keep::No},
    {MenuItemKind::QuickNote, Keep::No},
    {MenuItemKind::InspectElement, Keep::No},
    {MenuItemKind::Unnamed, Keep::Yes},
    {MenuItemKind::Other, Keep::No},
};

bool is_mail_address(std::string_view address) {
  constexpr std::string_view kMailto = "mailto:";
  if (address.size() < kMailto.size()) return false;
  return std::equal(kMailto.begin(), kMailto.end(), address.begin(), [](char want, char c) {
    return want == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  });
}

}  // namespace

bool keeps_menu_item(MenuItemKind kind) {
  for (const auto& rule : kRules)
    if (rule.kind == kind) return rule.keep == Keep::Yes;
  return false;
}

std::vector<MenuEntry> plan_context_menu(const std::vector<MenuItemKind>& engine, LinkOpening link) {
  std::vector<MenuEntry> plan;
  const bool opens = link != LinkOpening::Nowhere;
  const bool engine_opens = std::find(engine.begin(), engine.end(), MenuItemKind::OpenLink) != engine.end();
  if (opens && !engine_opens) plan.push_back({MenuEntry::Source::OpenLink});
  auto separator_last = [&] {
    return !plan.empty() && plan.back().source == MenuEntry::Source::Engine &&
           engine[plan.back().index] == MenuItemKind::Separator;
  };
  for (std::size_t i = 0; i < engine.size(); ++i) {
    const MenuItemKind kind = engine[i];
    if (kind == MenuItemKind::OpenLink) {
      if (opens) plan.push_back({MenuEntry::Source::OpenLink});
    } else if (kind == MenuItemKind::Separator) {
      if (!plan.empty() && !separator_last()) plan.push_back({MenuEntry::Source::Engine, i});
    } else if (keeps_menu_item(kind)) {
      plan.push_back({MenuEntry::Source::Engine, i});
    }
  }
  if (separator_last()) plan.pop_back();
  return plan;
}

std::string open_link_label(LinkOpening opening, std::string_view address) {
  switch (opening) {
    case LinkOpening::InWindow:
      return "Open Link";
    case LinkOpening::Outside:
      return is_mail_address(address) ? "Open Link in Mail Program" : "Open Link in Browser";
    case LinkOpening::Nowhere:
      break;
  }
  return {};
}

}  // namespace shell::detail
