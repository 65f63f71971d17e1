// The shell's menu values as NSMenu. Own items send their id to the menu target; predefined items
// are AppKit's standard items with their usual labels, shortcuts and actions, sent along the
// responder chain (the web view edits, the key window closes or zooms, the application hides or
// quits). "CmdOrCtrl" is the Command key.

#include "cocoa_backend.hpp"
#include "key_equivalent.hpp"
#include "predefined_items.hpp"

namespace shell::cocoa {

namespace {

// Undo and Redo are the responder chain's standard actions (the web view and the window's undo
// manager answer them); AppKit's headers declare no method for them.
SEL responder_action(NSString* name) { return NSSelectorFromString(name); }

// The action each standard item sends; nullptr: the item holds a submenu instead (Services).
SEL standard_action(Predefined kind) {
  switch (kind) {
    case Predefined::About:
      return @selector(orderFrontStandardAboutPanel:);
    case Predefined::Services:
      return nullptr;
    case Predefined::Hide:
      return @selector(hide:);
    case Predefined::HideOthers:
      return @selector(hideOtherApplications:);
    case Predefined::ShowAll:
      return @selector(unhideAllApplications:);
    case Predefined::Quit:
      return @selector(terminate:);
    case Predefined::CloseWindow:
      return @selector(performClose:);
    case Predefined::Undo:
      return responder_action(@"undo:");
    case Predefined::Redo:
      return responder_action(@"redo:");
    case Predefined::Cut:
      return @selector(cut:);
    case Predefined::Copy:
      return @selector(copy:);
    case Predefined::Paste:
      return @selector(paste:);
    case Predefined::SelectAll:
      return @selector(selectAll:);
    case Predefined::Fullscreen:
      return @selector(toggleFullScreen:);
    case Predefined::Minimize:
      return @selector(performMiniaturize:);
    case Predefined::Zoom:
      return @selector(performZoom:);
    case Predefined::BringAllToFront:
      return @selector(arrangeInFront:);
  }
  return nullptr;
}

NSString* key_string(char32_t key) {
  if (key > 0xFFFF) return @"";
  unichar character = static_cast<unichar>(key);
  return [NSString stringWithCharacters:&character length:1];
}

NSEventModifierFlags modifier_flags(const detail::KeyEquivalent& key) {
  NSEventModifierFlags flags = 0;
  if (key.command) flags |= NSEventModifierFlagCommand;
  if (key.control) flags |= NSEventModifierFlagControl;
  if (key.option) flags |= NSEventModifierFlagOption;
  if (key.shift) flags |= NSEventModifierFlagShift;
  return flags;
}

bool holds_window_commands(const std::vector<MenuItem>& items) {
  for (const auto& item : items)
    if (const auto* predefined = std::get_if<PredefinedItem>(&item.value))
      if (predefined->kind == Predefined::Minimize || predefined->kind == Predefined::BringAllToFront) return true;
  return false;
}

class MenuMaker {
 public:
  MenuMaker(VoomiShellMenuTarget* target, const std::string& product_name)
      : target_(target), product_(ns_string(product_name)) {}

  Status fill(NSMenu* menu, const std::vector<MenuItem>& items) {
    for (const auto& item : items) {
      auto made = make(item);
      if (!made) return std::unexpected(made.error());
      [menu addItem:*made];
    }
    return {};
  }

 private:
  Result<NSMenuItem*> make(const MenuItem& item) {
    if (const auto* own = std::get_if<OwnItem>(&item.value)) return own_item(*own);
    if (const auto* predefined = std::get_if<PredefinedItem>(&item.value)) return predefined_item(*predefined);
    if (const auto* sub = std::get_if<Submenu>(&item.value)) return submenu(*sub);
    return static_cast<NSMenuItem*>([NSMenuItem separatorItem]);
  }

  // A disabled item has no action, so the menu's validation keeps it disabled.
  Result<NSMenuItem*> own_item(const OwnItem& own) {
    NSMenuItem* entry = [[NSMenuItem alloc] initWithTitle:ns_string(own.label)
                                                   action:(own.enabled ? @selector(voomiMenuItemChosen:) : nullptr)
                                            keyEquivalent:@""];
    entry.target = target_;
    entry.representedObject = ns_string(own.id);
    if (own.accelerator) {
      auto key = detail::key_equivalent(*own.accelerator);
      if (!key) return std::unexpected(key.error());
      entry.keyEquivalent = key_string(key->key);
      entry.keyEquivalentModifierMask = modifier_flags(*key);
    }
    return entry;
  }

  Result<NSMenuItem*> predefined_item(const PredefinedItem& predefined) {
    const detail::PredefinedInfo& info = detail::predefined_info(predefined.kind);
    NSString* label = ns_string(predefined.label ? *predefined.label : info.mac_label ? info.mac_label : info.label);
    if (!predefined.label && info.names_product) label = [label stringByAppendingFormat:@" %@", product_];
    NSMenuItem* entry = [[NSMenuItem alloc] initWithTitle:label
                                                   action:standard_action(predefined.kind)
                                            keyEquivalent:@""];
    if (info.mac_accelerator) {
      auto key = detail::key_equivalent(info.mac_accelerator);
      if (!key) return std::unexpected(key.error());
      entry.keyEquivalent = key_string(key->key);
      entry.keyEquivalentModifierMask = modifier_flags(*key);
    }
    if (predefined.kind == Predefined::Services) {
      NSMenu* services = [[NSMenu alloc] initWithTitle:label];
      entry.submenu = services;
      [NSApp setServicesMenu:services];
    }
    return entry;
  }

  Result<NSMenuItem*> submenu(const Submenu& sub) {
    NSMenuItem* entry = [[NSMenuItem alloc] initWithTitle:ns_string(sub.title) action:nullptr keyEquivalent:@""];
    NSMenu* menu = [[NSMenu alloc] initWithTitle:ns_string(sub.title)];
    if (auto ok = fill(menu, sub.items); !ok) return std::unexpected(ok.error());
    entry.submenu = menu;
    // The submenu with the window commands is the Window menu, to which AppKit adds the windows.
    if (holds_window_commands(sub.items)) [NSApp setWindowsMenu:menu];
    return entry;
  }

  VoomiShellMenuTarget* target_;
  NSString* product_;
};

}  // namespace

Result<NSMenu*> make_menu(const Menu& menu, NSString* title, VoomiShellMenuTarget* target,
                          const std::string& product_name) {
  NSMenu* root = [[NSMenu alloc] initWithTitle:title];
  MenuMaker maker(target, product_name);
  if (auto ok = maker.fill(root, menu.items); !ok) return std::unexpected(ok.error());
  return root;
}

}  // namespace shell::cocoa
