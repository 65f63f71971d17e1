// The application and its events: NSApplication with a delegate for the end of launching, the
// Dock's reopen, opened voomi: links (the launch links included) and termination. The main-thread
// queue is the main dispatch queue.

#include <csignal>
#include <cstdlib>

#include "cocoa_backend.hpp"

using shell::cocoa::CocoaBackend;
using shell::cocoa::std_string;

@interface VoomiShellApplicationDelegate : NSObject <NSApplicationDelegate>
- (instancetype)initWithBackend:(CocoaBackend*)backend;
@end

@implementation VoomiShellApplicationDelegate {
  CocoaBackend* _backend;
}

- (instancetype)initWithBackend:(CocoaBackend*)backend {
  if ((self = [super init])) _backend = backend;
  return self;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  (void)notification;
  _backend->did_finish_launching();
}

// Links with the program's schemes, whether they launched it or arrived while it runs.
- (void)application:(NSApplication*)application openURLs:(NSArray<NSURL*>*)urls {
  (void)application;
  std::vector<std::string> links;
  for (NSURL* url in urls) links.push_back(std_string(url.absoluteString));
  _backend->open_urls(std::move(links));
}

// The Dock icon clicked (or the program opened again) while it runs. The program decides what
// comes back, so AppKit's own reaction is declined.
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
  (void)sender;
  _backend->reopen(flag);
  return NO;
}

- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender {
  (void)sender;
  return _backend->should_terminate() ? NSTerminateNow : NSTerminateCancel;
}

- (void)applicationWillTerminate:(NSNotification*)notification {
  (void)notification;
  _backend->will_terminate();
}

// AppKit's own state restoration is asked for in its secure form; the program's windows opt out of
// it (the window-state service restores their geometry), so there is nothing to decode.
- (BOOL)applicationSupportsSecureRestorableState:(NSApplication*)app {
  (void)app;
  return YES;
}

// The program lives on in the menu bar and the Dock after its window has been closed.
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
  (void)sender;
  return NO;
}

@end

@implementation VoomiShellMenuTarget {
  CocoaBackend* _backend;
}

- (instancetype)initWithBackend:(CocoaBackend*)backend {
  if ((self = [super init])) _backend = backend;
  return self;
}

- (void)voomiMenuItemChosen:(NSMenuItem*)sender {
  id identifier = sender.representedObject;
  if ([identifier isKindOfClass:[NSString class]]) _backend->menu_item(std_string(identifier));
}

@end

namespace shell {

std::unique_ptr<detail::Backend> detail::make_backend() { return std::make_unique<cocoa::CocoaBackend>(); }

namespace cocoa {

void activate_application() {
  if (@available(macOS 14.0, *))
    [NSApp activate];
  else
    [NSApp activateIgnoringOtherApps:YES];
}

CocoaBackend::CocoaBackend() : web_authentication_(make_web_authentication(*this)) {}

CocoaBackend::~CocoaBackend() = default;

Status CocoaBackend::build(detail::Runtime& runtime, const Menu& app_menu) {
  runtime_ = &runtime;
  [NSApplication sharedApplication];
  // A regular application: a Dock icon and the menu bar, also when started outside its bundle.
  [NSApp setActivationPolicy:NSApplicationActivationPolicyRegular];
  // No window tabs: AppKit would add Show Tab Bar and its tab commands to the View and Window menus,
  // which hold the program's own items only.
  NSWindow.allowsAutomaticWindowTabbing = NO;
  app_delegate_ = [[VoomiShellApplicationDelegate alloc] initWithBackend:this];
  [NSApp setDelegate:app_delegate_];
  // The signals with which a system or a terminal asks a program to end quit it as the Quit item
  // does, so that the exit event runs (and the window state is saved).
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    std::signal(signal_number, SIG_IGN);
    dispatch_source_t source = dispatch_source_create(DISPATCH_SOURCE_TYPE_SIGNAL, static_cast<uintptr_t>(signal_number),
                                                      0, dispatch_get_main_queue());
    dispatch_source_set_event_handler(source, ^{
      [NSApp terminate:nil];
    });
    dispatch_resume(source);
    quit_signals_.push_back(source);
  }
  menu_target_ = [[VoomiShellMenuTarget alloc] initWithBackend:this];
  if (!app_menu.items.empty()) {
    auto menu = make_menu(app_menu, @"", menu_target_, runtime.context().product_name);
    if (!menu) return std::unexpected(menu.error());
    main_menu_ = *menu;
    [NSApp setMainMenu:main_menu_];
  }
  return {};
}

int CocoaBackend::run(detail::Runtime&) {
  [NSApp run];
  return exit_status_.value_or(0);
}

// The program's own exit is not put to the program again as an exit request.
void CocoaBackend::exit(int status) {
  exit_status_ = status;
  [NSApp terminate:nil];
}

bool CocoaBackend::is_main_thread() const { return [NSThread isMainThread]; }

void CocoaBackend::post(std::function<void()> task) {
  auto queued = std::make_shared<std::function<void()>>(std::move(task));
  dispatch_async(dispatch_get_main_queue(), ^{
    (*queued)();
  });
}

// Links given on the command line (`open -a Voomi --args voomi://week`, or the bare executable)
// and those the system delivered before the end of launching are the launch's links, in the order
// they arrived (the command line's first, it was there at exec), each once: they become the
// current links that setup hands over.
void CocoaBackend::did_finish_launching() {
  std::vector<std::vector<std::string>> events{runtime_->context().launch_links};
  for (auto& event : *launch_events_) events.push_back(std::move(event));
  launch_events_.reset();
  if (deep_links_) deep_links_->deliver_launch(events);
  activate_application();
  runtime_->ready();
}

// Until the end of launching, links are kept for it; later ones go to the subscription.
void CocoaBackend::open_urls(std::vector<std::string> urls) {
  if (launch_events_)
    launch_events_->push_back(std::move(urls));
  else if (deep_links_)
    deep_links_->deliver(urls);
}

void CocoaBackend::reopen(bool has_visible_windows) {
  RunEvent event(RunEventKind::Reopen, has_visible_windows);
  runtime_->run_event(event);
}

void CocoaBackend::notification_clicked() {
  bool visible = false;
  for (const auto& w : windows_) visible = visible || w->window.isVisible;
  reopen(visible);
}

bool CocoaBackend::should_terminate() {
  if (exit_status_) return true;
  RunEvent event(RunEventKind::ExitRequested);
  runtime_->run_event(event);
  return !event.exit_prevented();
}

// AppKit ends the process after this with status 0; the program's own status is kept.
void CocoaBackend::will_terminate() {
  save_zoom();  // a change still settling
  if (!exit_event_sent_) {
    exit_event_sent_ = true;
    RunEvent event(RunEventKind::Exit);
    runtime_->run_event(event);
  }
  if (exit_status_.value_or(0) != 0) std::exit(*exit_status_);
}

void CocoaBackend::menu_item(const std::string& id) { runtime_->menu_event(id); }

void CocoaBackend::command(const CommandCall& call, const std::function<void(Reply)>& reply) {
  runtime_->command(call, reply);
}

// The system hands the program links of the schemes its bundle declares (CFBundleURLTypes); the
// store keeps to the registered ones.
Result<std::unique_ptr<DeepLinks>> CocoaBackend::make_deep_links(const DeepLinkService& service) {
  auto store = std::make_unique<detail::DeepLinkStore>(service.schemes);
  deep_links_ = store.get();
  return store;
}

Result<std::unique_ptr<Notifications>> CocoaBackend::make_notifications(const NotificationService&) {
  return make_user_notifications(*this);
}

Result<std::unique_ptr<Opener>> CocoaBackend::make_opener(const OpenerService&) { return make_workspace_opener(); }

WebAuthentication& CocoaBackend::web_authentication() { return *web_authentication_; }

// ~/Library/Application Support/<identifier>
Result<std::filesystem::path> CocoaBackend::config_dir() {
  NSString* folder = NSSearchPathForDirectoriesInDomains(NSApplicationSupportDirectory, NSUserDomainMask, YES).firstObject;
  if (!folder) return fail("no Application Support folder");
  return std::filesystem::path(std_string(folder)) / runtime_->context().identifier;
}

}  // namespace cocoa
}  // namespace shell
