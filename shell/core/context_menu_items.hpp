#pragma once
// The page's context menu is an app's, not a browser's: no new windows, no downloads, no history
// and no inspector; the editing items and spelling suggestions of a text field; and on a link, the
// program's own item that opens it where the window's rules send it, beside the engine's item that
// copies it. Platform-free, so that every platform layer keeps and drops its engine's items by the
// same table.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell/window.hpp"

namespace shell::detail {

// The engine's own items, by what they do. Each platform layer names its engine's items so; an
// item it cannot name is `Other`.
enum class MenuItemKind {
  Separator,
  OpenLink,
  OpenLinkInNewWindow,
  DownloadLink,
  CopyLink,
  OpenImageInNewWindow,
  DownloadImage,
  CopyImage,
  CopyImageAddress,
  OpenFrameInNewWindow,
  OpenMediaInNewWindow,
  DownloadMedia,
  CopyMediaAddress,
  MediaControl,  // play, pause, mute, loop, controls, full screen of the element under the pointer
  Back,
  Forward,
  Stop,
  Reload,
  Cut,
  Copy,
  Paste,
  PasteAsPlainText,
  Delete,
  SelectAll,
  InsertEmoji,
  InputMethods,
  Unicode,
  TextStyle,  // the font menu, bold, italic, underline, outline of an editable text
  SpellingGuess,
  NoGuessesFound,
  IgnoreSpelling,
  LearnSpelling,
  IgnoreGrammar,
  SpellingMenu,  // the Spelling and Grammar submenu: the spelling panel, checking while typing
  // The system's services on a word, a selection or an image that act in the window: Look Up
  // (the dictionary, an image's subject), Translate, Speech (speaking the text aloud), Writing
  // Tools (rewriting the field's text in place).
  LookUp,
  Translate,
  Speech,
  WritingTools,
  // Handing the link, image or text to another program, past the rules by which a link leaves
  // the window: Share (Mail, Messages, AirDrop, Notes), the Services of other programs, a search
  // in the browser or Spotlight, a highlight added to a note.
  Share,
  Services,
  SearchWeb,
  QuickNote,
  InspectElement,
  // An item the engine gives no name of its own: on macOS neither an identifier nor one of the
  // engine's documented tags (the editing submenus Substitutions, Transformations, Font and
  // Writing Direction, the media toggles, Ignore Grammar). The engine names each of its items that
  // opens, saves, goes through the history, loads, shares, searches or inspects
  // (mac_context_menu.hpp).
  Unnamed,
  Other,  // a newer engine's item, an item someone else added: not ours to offer
};

// One entry of the menu shown: an item of the engine's (by its index in the engine's list), or the
// program's item that opens the link under the pointer.
struct MenuEntry {
  enum class Source { Engine, OpenLink };
  Source source = Source::Engine;
  std::size_t index = 0;  // Engine only
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The menu shown for the engine's items `engine` (in its order) over a link that opens as `link`
// (Nowhere also when there is no link): the items the table keeps, in their order, with the
// program's opening item in place of the engine's Open Link (or first, where the engine offers
// none), and no separator at either end or beside another. Empty: no menu at all.
std::vector<MenuEntry> plan_context_menu(const std::vector<MenuItemKind>& engine, LinkOpening link);

// Whether the table keeps the engine's items of `kind`; for a menu whose items of that kind the
// platform adds itself as the menu opens (AppKit's Services), to be told yes or no beforehand.
bool keeps_menu_item(MenuItemKind kind);

// The label of the program's item that opens `address`: in the window, or outside it, where a mail
// address goes to the mail program and anything else to the browser.
std::string open_link_label(LinkOpening opening, std::string_view address);

}  // namespace shell::detail
