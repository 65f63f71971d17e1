// The tray icon: an NSStatusItem in the menu bar with the image (as a template image, so that the
// system tints it), a tooltip, an optional title and a menu. A left click opens the menu; clicks
// are also reported to the program, the right button when it is released.

#include "cocoa_backend.hpp"

using shell::cocoa::CocoaBackend;

@interface VoomiShellStatusItemTarget : NSObject
- (instancetype)initWithBackend:(CocoaBackend*)backend id:(const std::string&)identifier;
- (void)clicked:(id)sender;
@end

@implementation VoomiShellStatusItemTarget {
  CocoaBackend* _backend;
  std::string _id;
}

- (instancetype)initWithBackend:(CocoaBackend*)backend id:(const std::string&)identifier {
  if ((self = [super init])) {
    _backend = backend;
    _id = identifier;
  }
  return self;
}

- (void)clicked:(id)sender {
  (void)sender;
  shell::TrayEvent event;
  event.kind = shell::TrayEventKind::Click;
  switch ([NSApp currentEvent].type) {
    case NSEventTypeLeftMouseDown:
      event.button = shell::MouseButton::Left;
      event.state = shell::ButtonState::Down;
      break;
    case NSEventTypeLeftMouseUp:
      event.button = shell::MouseButton::Left;
      event.state = shell::ButtonState::Up;
      break;
    case NSEventTypeRightMouseDown:
      event.button = shell::MouseButton::Right;
      event.state = shell::ButtonState::Down;
      break;
    case NSEventTypeRightMouseUp:
      event.button = shell::MouseButton::Right;
      event.state = shell::ButtonState::Up;
      break;
    default:
      return;
  }
  _backend->status_item_clicked(_id, event);
}

@end

namespace shell::cocoa {

Result<NativeTray*> CocoaBackend::find_tray(const std::string& id) {
  auto it = trays_.find(id);
  if (it == trays_.end()) return fail("tray icon `" + id + "` not found");
  return &it->second;
}

Status CocoaBackend::create_tray(const TrayOptions& options) {
  NSImage* image = [[NSImage alloc] initWithData:[NSData dataWithBytes:options.icon.png.data()
                                                                length:options.icon.png.size()]];
  if (!image) return fail("the tray icon's image could not be decoded");
  // The image is drawn at twice the density of a point, as on a Retina menu bar.
  image.size = NSMakeSize(options.icon.width / 2.0, options.icon.height / 2.0);
  [image setTemplate:options.icon_is_template ? YES : NO];

  auto menu = make_menu(options.menu, @"", menu_target_, runtime_->context().product_name);
  if (!menu) return std::unexpected(menu.error());

  NSStatusItem* item = [[NSStatusBar systemStatusBar] statusItemWithLength:NSVariableStatusItemLength];
  NSStatusBarButton* button = item.button;
  if (!button) return fail("the menu bar has no room for the tray icon");
  button.image = image;
  button.imagePosition = NSImageLeft;
  button.toolTip = ns_string(options.tooltip);

  NativeTray tray;
  tray.id = options.id;
  tray.item = item;
  tray.menu = *menu;
  tray.menu_on_left_click = options.menu_on_left_click;
  tray.target = [[VoomiShellStatusItemTarget alloc] initWithBackend:this id:options.id];
  button.target = tray.target;
  button.action = @selector(clicked:);
  // The menu opens as the left button goes down, as menus in the menu bar do; the right button is
  // reported as it is released.
  NSEventMask left = options.menu_on_left_click ? NSEventMaskLeftMouseDown : NSEventMaskLeftMouseUp;
  [button sendActionOn:left | NSEventMaskRightMouseUp];
  trays_[options.id] = tray;
  return {};
}

void CocoaBackend::status_item_clicked(const std::string& id, const TrayEvent& event) {
  runtime_->tray_event(id, event);
  auto tray = find_tray(id);
  if (!tray || !(*tray)->menu_on_left_click) return;
  if (event.button != MouseButton::Left || event.state != ButtonState::Down) return;
  // The status item shows a menu of its own when it has one: it gets the menu for this click only,
  // so that the other clicks still reach the program.
  NativeTray* shown = *tray;
  if (shown->menu_open) return;
  shown->menu_open = true;
  shown->item.menu = shown->menu;
  [shown->item.button performClick:nil];  // returns when the menu has closed
  shown->item.menu = nil;
  shown->menu_open = false;
}

Status CocoaBackend::set_tray_menu(const std::string& id, const Menu& menu) {
  auto tray = find_tray(id);
  if (!tray) return std::unexpected(tray.error());
  auto made = make_menu(menu, @"", menu_target_, runtime_->context().product_name);
  if (!made) return std::unexpected(made.error());
  (*tray)->menu = *made;
  return {};
}

Status CocoaBackend::set_tray_title(const std::string& id, const std::optional<std::string>& title) {
  auto tray = find_tray(id);
  if (!tray) return std::unexpected(tray.error());
  (*tray)->item.button.title = title ? ns_string(*title) : @"";
  return {};
}

}  // namespace shell::cocoa
