// The web view's context menu, cut down to an app's by the core's table (context_menu_items.hpp,
// mac_context_menu.hpp there): WebKit's items by their identifiers and tags, kept or dropped, and
// on a link the program's own item that opens it where the window's rules send it. WebKit says
// nothing of what its menu is over; the link comes from the page's own frame, reported by a
// script in the program's content world (context_menu/link_report.js), which the page's scripts
// cannot reach, as the menu is asked for.

#include "cocoa_backend.hpp"
#include "context_menu_script.hpp"
#include "mac_context_menu.hpp"

using shell::cocoa::ns_string;
using shell::cocoa::std_string;

namespace {

constexpr const char* kHandlerName = "voomiContextMenu";

}  // namespace

@implementation VoomiShellLinkReport {
  NSString* _link;
}

// Only the program's world can reach this handler; its body is the link, or empty.
- (void)userContentController:(WKUserContentController*)controller didReceiveScriptMessage:(WKScriptMessage*)message {
  (void)controller;
  _link = [message.body isKindOfClass:[NSString class]] ? [static_cast<NSString*>(message.body) copy] : nil;
}

- (void)forget {
  _link = nil;
}

- (NSString*)take {
  NSString* link = _link;
  _link = nil;
  return link ? link : @"";
}

@end

namespace shell::cocoa {

VoomiShellLinkReport* install_link_report(WKUserContentController* content) {
  WKContentWorld* world = program_world();
  [content addUserScript:[[WKUserScript alloc] initWithSource:@(context_menu::kLinkReport)
                                                injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                             forMainFrameOnly:NO
                                               inContentWorld:world]];
  VoomiShellLinkReport* report = [[VoomiShellLinkReport alloc] init];
  [content addScriptMessageHandler:report contentWorld:world name:@(kHandlerName)];
  return report;
}

void cut_context_menu(NSMenu* menu, NSString* reported, const LinkOpeningQuery& query, WKWebView* view) {
  NSArray<NSMenuItem*>* items = [menu.itemArray copy];
  std::vector<detail::MenuItemKind> kinds;
  kinds.reserve(items.count);
  for (NSMenuItem* item in items) {
    const std::string identifier = item.identifier ? std_string(item.identifier) : std::string();
    kinds.push_back(detail::mac_menu_item_kind({identifier, static_cast<std::int64_t>(item.tag), item.isSeparatorItem == YES}));
  }
  const std::string link = std_string(reported);
  const LinkOpening opening = detail::mac_link_opening(kinds, link, query);

  [menu removeAllItems];
  for (const auto& entry : detail::plan_context_menu(kinds, opening)) {
    if (entry.source == detail::MenuEntry::Source::Engine) {
      [menu addItem:items[entry.index]];
      continue;
    }
    NSMenuItem* open = [[NSMenuItem alloc] initWithTitle:ns_string(detail::open_link_label(opening, link))
                                                  action:@selector(voomiOpenLink:)
                                           keyEquivalent:@""];
    open.target = view;
    open.representedObject = reported;
    open.tag = static_cast<NSInteger>(opening);
    [menu addItem:open];
  }
  // Other programs' services, which AppKit appends as the menu opens, by the same table.
  menu.allowsContextMenuPlugIns = detail::keeps_menu_item(detail::MenuItemKind::Services) ? YES : NO;
}

}  // namespace shell::cocoa
