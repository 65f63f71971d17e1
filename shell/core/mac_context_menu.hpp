#pragma once
// The Mac web view's context menu by the core's table (context_menu_items.hpp): what each of
// WebKit's NSMenuItems is, and where the program's Open Link opens. Platform-free, so that the
// macOS layer's naming is tested everywhere.
//
// WebKit names its items in two ways, and AppKit shows both to the program: the item's identifier
// (NSMenuItem.identifier), a string "WKMenuItemIdentifier…" that WebKit gives to every item that
// opens, saves, shares, searches or inspects, to Back, Forward and Reload, and to the system's
// services; and the item's tag (NSMenuItem.tag), the engine's number for its action, whose first
// values are the public WebMenuItemTag… constants of Apple's WebKit documentation (Stop 11, Cut
// 13, a spelling guess 15, ...). Apple documents no constants for the identifiers: the strings are what WebKit sets, so a
// later WebKit that renamed one would have that item dropped (Other) rather than shown unjudged.

#include <cstdint>
#include <string_view>
#include <vector>

#include "context_menu_items.hpp"
#include "shell/window.hpp"

namespace shell::detail {

// What AppKit says of one item of the web view's menu.
struct MacMenuItem {
  std::string_view identifier;  // empty: none
  std::int64_t tag = 0;
  bool separator = false;
};

// The item's kind: a separator; by its identifier where it has one (an identifier the table does
// not know is Other); else by its tag where that is a documented one; else Unnamed (the engine's
// editing submenus and media toggles, which have neither).
MenuItemKind mac_menu_item_kind(const MacMenuItem& item);

// Where the program's Open Link opens in a menu with the engine's items `engine`: the link the
// page reported under the pointer as the menu was asked for (`reported`, empty: none), judged by
// `query` (none: nowhere); nowhere too when the engine's menu is not a link's (it offers neither
// to open nor to copy one), so that a report the menu does not belong to opens nothing.
LinkOpening mac_link_opening(const std::vector<MenuItemKind>& engine, std::string_view reported,
                             const LinkOpeningQuery& query);

}  // namespace shell::detail
