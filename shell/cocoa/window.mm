// Windows: an NSWindow around each web view, its delegate's events for the shell, and the
// requests the program makes of a window by its label.

#include "cocoa_backend.hpp"

#include "admission.hpp"

using shell::cocoa::CocoaBackend;
using shell::cocoa::std_string;

@interface VoomiShellWindowDelegate : NSObject <NSWindowDelegate>
- (instancetype)initWithBackend:(CocoaBackend*)backend label:(const std::string&)label;
@end

@implementation VoomiShellWindowDelegate {
  CocoaBackend* _backend;
  std::string _label;
}

- (instancetype)initWithBackend:(CocoaBackend*)backend label:(const std::string&)label {
  if ((self = [super init])) {
    _backend = backend;
    _label = label;
  }
  return self;
}

// The close button and Close Window both ask here; the program may keep the window.
- (BOOL)windowShouldClose:(NSWindow*)sender {
  (void)sender;
  return _backend->window_should_close(_label) ? YES : NO;
}

- (void)windowDidMove:(NSNotification*)notification {
  (void)notification;
  _backend->window_moved(_label);
}

- (void)windowDidResize:(NSNotification*)notification {
  (void)notification;
  _backend->window_resized(_label);
}

- (void)windowDidBecomeKey:(NSNotification*)notification {
  (void)notification;
  _backend->window_focused(_label);
}

// Full screen's transitions, which a hide of a full-screen window waits for.
- (void)windowWillEnterFullScreen:(NSNotification*)notification {
  (void)notification;
  _backend->full_screen_transition(_label, &shell::detail::FullScreenHide::will_enter);
}

- (void)windowDidEnterFullScreen:(NSNotification*)notification {
  (void)notification;
  _backend->full_screen_transition(_label, &shell::detail::FullScreenHide::did_enter);
}

- (void)windowDidFailToEnterFullScreen:(NSWindow*)window {
  (void)window;
  _backend->full_screen_transition(_label, &shell::detail::FullScreenHide::did_fail_to_enter);
}

- (void)windowWillExitFullScreen:(NSNotification*)notification {
  (void)notification;
  _backend->full_screen_transition(_label, &shell::detail::FullScreenHide::will_exit);
}

- (void)windowDidExitFullScreen:(NSNotification*)notification {
  (void)notification;
  _backend->full_screen_transition(_label, &shell::detail::FullScreenHide::did_exit);
}

- (void)windowDidFailToExitFullScreen:(NSWindow*)window {
  (void)window;
  _backend->full_screen_transition(_label, &shell::detail::FullScreenHide::did_fail_to_exit);
}

@end

namespace shell::cocoa {

Result<NativeWindow*> CocoaBackend::find(const std::string& label) {
  for (auto& w : windows_)
    if (w->label == label) return w.get();
  return fail("window `" + label + "` not found");
}

NSWindow* CocoaBackend::ns_window(const std::string& label) {
  auto w = find(label);
  return w ? (*w)->window : nil;
}

// Kept per window address for the life of the process, so that an answer's id is never given
// twice for one address (a sheet's late end finds nothing owed).
detail::PendingAnswers& owed_sheets(NSWindow* window) {
  static std::map<const void*, detail::PendingAnswers> owed;
  return owed[(__bridge const void*)window];
}

// A standard window with its title bar, centred. Sizes are in points.
Status CocoaBackend::create_window(const WindowOptions& options) {
  auto native = std::make_unique<NativeWindow>();
  native->label = options.label;
  native->options = options;

  NSRect content = NSMakeRect(0, 0, options.inner_size.width, options.inner_size.height);
  NSWindowStyleMask style = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable |
                            NSWindowStyleMaskResizable;
  NSWindow* window = [[NSWindow alloc] initWithContentRect:content
                                                 styleMask:style
                                                   backing:NSBackingStoreBuffered
                                                     defer:NO];
  if (!window) return fail("the window `" + options.label + "` could not be created");
  // The shell owns the window; closing it must not free it under the shell's feet.
  window.releasedWhenClosed = NO;
  window.title = ns_string(options.title);
  if (options.min_inner_size)
    window.contentMinSize = NSMakeSize(options.min_inner_size->width, options.min_inner_size->height);
  window.collectionBehavior = window.collectionBehavior | NSWindowCollectionBehaviorFullScreenPrimary;
  // The window-state service restores the geometry; AppKit's restoration would race it.
  window.restorable = NO;
  native->window = window;

  native->view = make_web_view(*this, *native, content);
  watch_zoom(*native);
  window.contentView = native->view;
  [native->stuck_page watchWindow:window];
  [window center];

  NSURL* page = [NSURL URLWithString:ns_string(detail::local_address(options.local_page))];
  if (!page) return fail("invalid local page `" + options.local_page + "`");
  [native->view loadRequest:[NSURLRequest requestWithURL:page]];
  if (!options.checked_url.empty()) check_first(*native);

  // The window is shown by show_new_window, once the window-state service has placed it, so that
  // it appears where it belongs instead of jumping there.
  native->window_delegate = [[VoomiShellWindowDelegate alloc] initWithBackend:this label:options.label];
  window.delegate = native->window_delegate;
  windows_.push_back(std::move(native));
  return {};
}

void CocoaBackend::show_new_window(const std::string& label) {
  auto w = find(label);
  if (!w) return;
  (*w)->full_screen.show();
  if ((*w)->window.isVisible) return;
  activate_application();
  [(*w)->window makeKeyAndOrderFront:nil];
}

Status CocoaBackend::unminimize(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  if ((*w)->window.isMiniaturized) [(*w)->window deminiaturize:nil];
  return {};
}

Status CocoaBackend::show(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  (*w)->full_screen.show();
  [(*w)->window orderFront:nil];
  return {};
}

Status CocoaBackend::focus(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  (*w)->full_screen.show();
  activate_application();
  [(*w)->window makeKeyAndOrderFront:nil];
  return {};
}

// Taken off its full-screen Space, a window would leave the Space behind, empty: it leaves full
// screen first, and is hidden once it has (windowDidExitFullScreen:).
Status CocoaBackend::hide(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  NSWindow* window = (*w)->window;
  carry_out(**w, (*w)->full_screen.hide((window.styleMask & NSWindowStyleMaskFullScreen) != 0));
  return {};
}

void CocoaBackend::carry_out(NativeWindow& window, detail::FullScreenHide::Step step) {
  switch (step) {
    case detail::FullScreenHide::Step::None:
      break;
    case detail::FullScreenHide::Step::HideNow:
      [window.window orderOut:nil];
      break;
    case detail::FullScreenHide::Step::LeaveFullScreen:
      [window.window toggleFullScreen:nil];
      break;
  }
}

void CocoaBackend::full_screen_transition(const std::string& label,
                                          detail::FullScreenHide::Step (detail::FullScreenHide::*transition)()) {
  auto w = find(label);
  if (w) carry_out(**w, ((*w)->full_screen.*transition)());
}

Status CocoaBackend::eval(const std::string& label, const std::string& script, const std::string& instead) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  if (![(*w)->stuck_page endIfStuck:instead]) [(*w)->stuck_page evaluate:ns_string(script)];
  return {};
}

Status CocoaBackend::load_url(const std::string& label, const std::string& url) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  NSURL* address = [NSURL URLWithString:ns_string(url)];
  if (!address) return fail("invalid address `" + url + "`");
  if (![(*w)->stuck_page endIfStuck:url]) [(*w)->view loadRequest:[NSURLRequest requestWithURL:address]];
  return {};
}

bool CocoaBackend::window_should_close(const std::string& label) {
  WindowEvent event(WindowEventKind::CloseRequested);
  runtime_->window_event(label, event);
  if (event.close_prevented()) return false;
  // The page's sheets close with the window; the engine hears that each was cancelled.
  if (auto w = find(label)) {
    [(*w)->dialogs dismissAll];
    owed_sheets((*w)->window).cancel_all();
  }
  runtime_->remove_window(label);
  // The window closes when this returns; it is let go of afterwards, from the main queue.
  post([this, label] {
    std::erase_if(windows_, [&](const std::unique_ptr<NativeWindow>& w) { return w->label == label; });
    WindowEvent destroyed(WindowEventKind::Destroyed);
    runtime_->window_event(label, destroyed);
  });
  return true;
}

void CocoaBackend::window_moved(const std::string& label) {
  auto position = outer_position(label);
  if (!position) return;
  WindowEvent event(WindowEventKind::Moved);
  event.position = *position;
  runtime_->window_event(label, event);
}

void CocoaBackend::window_resized(const std::string& label) {
  auto size = inner_size(label);
  if (!size) return;
  WindowEvent event(WindowEventKind::Resized);
  event.size = *size;
  runtime_->window_event(label, event);
}

void CocoaBackend::window_focused(const std::string& label) {
  WindowEvent event(WindowEventKind::Focused);
  runtime_->window_event(label, event);
}

}  // namespace shell::cocoa
