#pragma once
// The macOS platform layer: AppKit for the application, its menus, windows and status item, WebKit
// (WKWebView) for the web views, User Notifications, NSWorkspace for the desktop's default handlers.
// The backend only wires the concerns, each in its own file: application.mm (the application and
// its events, the services), window.mm (windows and their requests), web_view.mm (web views, the
// local origin, the policies), downloads.mm, authentication.mm (the window's loads' challenges),
// command_bridge.mm, menus.mm, tray.mm, notifications.mm, opener.mm, sign_in.mm (the
// web-authentication sheet), window_geometry.mm, stuck_page.mm (a page that stops responding),
// context_menu.mm (the web view's context menu), zoom.mm (page zoom and the other keys the window
// handles itself). Objective-C++ with ARC; nothing here decides what the program does.

#import <Cocoa/Cocoa.h>
#import <WebKit/WebKit.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deep_link_store.hpp"
#include "engine_origin.hpp"
#include "full_screen_hide.hpp"
#include "pending_answers.hpp"
#include "runtime.hpp"
#include "utf16.hpp"
#include "window_keys.hpp"
#include "zoom_level.hpp"

@class VoomiShellApplicationDelegate;
@class VoomiShellMenuTarget;
@class VoomiShellStatusItemTarget;
@class VoomiShellWindowDelegate;
@class VoomiShellWebViewDelegate;
@class VoomiShellLocalOrigin;
@class VoomiShellPageDialogs;
@class VoomiShellStartupCheck;
@class VoomiShellStuckPage;
@class VoomiShellLinkReport;
@class VoomiShellWebView;

namespace shell::cocoa {

class CocoaBackend;

// One window with its web view, and the delegates that the window and the web view only reference
// weakly (so they are kept here).
struct NativeWindow {
  std::string label;
  WindowOptions options;
  NSWindow* window = nil;
  VoomiShellWebView* view = nil;
  VoomiShellWindowDelegate* window_delegate = nil;
  VoomiShellWebViewDelegate* view_delegate = nil;
  VoomiShellPageDialogs* dialogs = nil;
  // startup_check.mm: the connection opened as the window opens, until it answers.
  VoomiShellStartupCheck* startup_check = nil;
  // Hidden in full screen, the window leaves full screen first.
  detail::FullScreenHide full_screen;
  // stuck_page.mm: whether the page answers, the dialog that asks, and ending a stuck process.
  VoomiShellStuckPage* stuck_page = nil;
};

struct NativeTray {
  std::string id;
  NSStatusItem* item = nil;
  NSMenu* menu = nil;
  VoomiShellStatusItemTarget* target = nil;
  bool menu_on_left_click = true;
  bool menu_open = false;
};

// ---- Conversions between the shell's strings and Foundation's, byte for byte (a NUL included) ----
inline NSString* ns_string(const std::string& text) {
  NSString* converted = [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding];
  return converted ? converted : @"";
}
inline std::u16string utf16_of(NSString* text) {
  if (!text) return {};
  std::vector<unichar> units(text.length);
  [text getCharacters:units.data() range:NSMakeRange(0, text.length)];
  return std::u16string(units.begin(), units.end());
}
// Unit for unit; a lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
inline std::string std_string(NSString* text) { return detail::utf8_from_utf16(utf16_of(text)); }

// ---- Shared by the files of the layer ----

// menus.mm: the shell's menu values as NSMenu; own items activate `target` with their id.
Result<NSMenu*> make_menu(const Menu& menu, NSString* title, VoomiShellMenuTarget* target,
                          const std::string& product_name);
// web_view.mm: the web view of a new window, with the local origin, the injected script, the
// command bridge and the policies installed.
VoomiShellWebView* make_web_view(CocoaBackend& backend, NativeWindow& window, NSRect frame);
// web_view.mm: the page a window loads once it has ended a web content process that stopped
// responding: `address`, or its crash page when the process keeps ending (the window's crash-loop
// guard counts this end like any other); empty for none, when not even that page showed before.
std::string page_after_stuck_end(VoomiShellWebViewDelegate* delegate, const std::string& address);
// context_menu.mm: the script by which each frame reports the link under the pointer as its
// context menu is asked for, in the program's world, and the report's keeper.
VoomiShellLinkReport* install_link_report(WKUserContentController* content);
// Cuts the engine's context menu down to an app's: the items the core's table keeps, in their
// order, and on a link that the window's rules (`query`) open, the program's Open Link for the
// link the page `reported`, which sends -voomiOpenLink: to `view`.
void cut_context_menu(NSMenu* menu, NSString* reported, const LinkOpeningQuery& query, WKWebView* view);
// certificate_trust.mm: nothing when the challenge is not the trusted certificate's (its host's
// server trust); otherwise whether the server's chain ends at that certificate, with the credential
// that says so.
std::optional<bool> trust_for_host(const std::optional<TrustedCertificate>& trusted, NSURLProtectionSpace* space,
                                   NSURLCredential* __strong* credential);
// authentication.mm: answers a challenge of the window's loads. The variant's trusted certificate
// for its host, and the system's checks; a password sheet on `window` for the origins `policy`
// allows; every other challenge goes on without credentials.
using ChallengeCompletion = void (^)(NSURLSessionAuthChallengeDisposition disposition, NSURLCredential* credential);
void answer_challenge(NSURLAuthenticationChallenge* challenge, const std::optional<TrustedCertificate>& trusted,
                      const AuthenticationPolicy& policy, NSWindow* window, ChallengeCompletion completion);
// downloads.mm: what becomes of a response: shown, saved (the main frame's own that the window
// cannot show or that comes as an attachment), or refused (a sub-frame's that would be saved, and
// the main frame's before macOS 11.3, with a line on stderr that names window `label`).
WKNavigationResponsePolicy response_policy(WKNavigationResponse* response, const std::string& label);
// A link with the download attribute (or another navigation the page asks to be saved): refused.
bool is_download_link(WKNavigationAction* action);
// The main frame's download: saved where the user picks in a save panel on the web view's window.
API_AVAILABLE(macos(11.3)) void save_download(WKDownload* download);
// A download the program did not ask for: cancelled before it writes anything.
API_AVAILABLE(macos(11.3)) void refuse_download(WKDownload* download);
// window.mm: the answers owed for the layer's own sheets on `window` beside the page's dialogs (save
// panels, password sheets), cancelled when the window goes away.
detail::PendingAnswers& owed_sheets(NSWindow* window);
// application.mm: brings the program to the front. macOS 14 activates cooperatively, where the
// older call may leave the window behind the active program's.
void activate_application();
// command_bridge.mm: the bridge's page side and its script message handler, and what WebKit
// reports of a frame's document (its security origin and address).
void install_command_bridge(CocoaBackend& backend, WKUserContentController* content, const std::string& label);
// The content world of the program's own scripts in the page (the bridge's and the context menu's
// link report): one world, since each world costs every web process its own script engine state.
WKContentWorld* program_world();
detail::EngineOrigin engine_origin(WKFrameInfo* frame);

class CocoaBackend final : public detail::Backend {
 public:
  CocoaBackend();
  ~CocoaBackend() override;

  Status build(detail::Runtime& runtime, const Menu& app_menu) override;
  int run(detail::Runtime& runtime) override;
  void exit(int status) override;

  bool is_main_thread() const override;
  void post(std::function<void()> task) override;

  Status create_window(const WindowOptions& options) override;
  void show_new_window(const std::string& label) override;
  Status unminimize(const std::string& label) override;
  Status show(const std::string& label) override;
  Status focus(const std::string& label) override;
  Status hide(const std::string& label) override;
  Status eval(const std::string& label, const std::string& script, const std::string& instead) override;
  Status load_url(const std::string& label, const std::string& url) override;

  Result<Size> inner_size(const std::string& label) override;
  Result<Position> outer_position(const std::string& label) override;
  Result<bool> is_maximized(const std::string& label) override;
  Result<bool> is_minimized(const std::string& label) override;
  Result<bool> is_fullscreen(const std::string& label) override;
  Result<bool> is_decorated(const std::string& label) override;
  Result<bool> is_resizable(const std::string& label) override;
  Result<bool> is_visible(const std::string& label) override;
  Result<std::vector<Monitor>> available_monitors(const std::string& label) override;
  Status set_decorations(const std::string& label, bool decorated) override;
  Status set_position(const std::string& label, Position position) override;
  Status set_size(const std::string& label, Size size) override;
  Status maximize(const std::string& label) override;
  Status set_fullscreen(const std::string& label, bool fullscreen) override;

  Status create_tray(const TrayOptions& options) override;
  Status set_tray_menu(const std::string& id, const Menu& menu) override;
  Status set_tray_title(const std::string& id, const std::optional<std::string>& title) override;

  Result<std::unique_ptr<DeepLinks>> make_deep_links(const DeepLinkService& service) override;
  Result<std::unique_ptr<Notifications>> make_notifications(const NotificationService& service) override;
  Result<std::unique_ptr<Opener>> make_opener(const OpenerService& service) override;
  WebAuthentication& web_authentication() override;
  Result<std::filesystem::path> config_dir() override;

  // Entry points for the delegates, on the main thread.
  void did_finish_launching();
  void open_urls(std::vector<std::string> urls);
  void reopen(bool has_visible_windows);
  // A click on one of the program's notifications: the reopen path, as a click on the Dock icon.
  void notification_clicked();
  bool should_terminate();
  void will_terminate();
  bool window_should_close(const std::string& label);
  void window_moved(const std::string& label);
  void window_resized(const std::string& label);
  void window_focused(const std::string& label);
  // A full-screen transition of the window: the step of a hide that waited for it, carried out.
  void full_screen_transition(const std::string& label,
                              detail::FullScreenHide::Step (detail::FullScreenHide::*transition)());
  void menu_item(const std::string& id);
  void status_item_clicked(const std::string& id, const TrayEvent& event);
  void command(const CommandCall& call, const std::function<void(Reply)>& reply);
  // The window's first check has answered: whether a connection to the server opened.
  void startup_checked(const std::string& label, bool reachable);
  // zoom.mm: a key or mouse button that window `label` handles itself (zoom, back, forward); a
  // new level of the page zoom, for every window; the zoom's inputs.
  void window_key(const std::string& label, detail::WindowKeyAction action);
  void zoom_to(std::optional<int> level);
  detail::PageZoom& page_zoom() { return zoom_; }

  const Context& context() const { return runtime_->context(); }
  // The NSWindow of a window, nil when there is none of that label.
  NSWindow* ns_window(const std::string& label);

 private:
  Result<NativeWindow*> find(const std::string& label);
  Result<NativeTray*> find_tray(const std::string& id);
  // startup_check.mm: opens a connection to the window's checked address, while its web view starts.
  void check_first(NativeWindow& window);
  void carry_out(NativeWindow& window, detail::FullScreenHide::Step step);
  // zoom.mm: the saved level on a new web view (read from its file with the first window); the
  // level to its file once it has settled, and as the program quits.
  void watch_zoom(NativeWindow& window);
  void save_zoom();

  detail::Runtime* runtime_ = nullptr;
  VoomiShellApplicationDelegate* app_delegate_ = nil;
  VoomiShellMenuTarget* menu_target_ = nil;
  NSMenu* main_menu_ = nil;
  detail::DeepLinkStore* deep_links_ = nullptr;  // owned by the runtime once made
  std::unique_ptr<WebAuthentication> web_authentication_;
  std::vector<dispatch_source_t> quit_signals_;
  std::vector<std::unique_ptr<NativeWindow>> windows_;
  std::map<std::string, NativeTray> trays_;
  std::optional<int> exit_status_;
  bool exit_event_sent_ = false;
  // Open events that arrive before the end of launching, kept for it.
  std::optional<std::vector<std::vector<std::string>>> launch_events_{std::in_place};
  detail::PageZoom zoom_;
  std::optional<std::filesystem::path> zoom_file_;  // none until a window has zoom, or no folder
  bool zoom_loaded_ = false;
  int saved_zoom_ = detail::kNormalZoom;
  std::uint64_t zoom_changes_ = 0;  // a change's save waits until no later change has come
};

// notifications.mm, opener.mm, sign_in.mm: the services. The notification service asks the user
// once, as it comes up, whether the program may show notifications.
std::unique_ptr<Notifications> make_user_notifications(CocoaBackend& backend);
std::unique_ptr<Opener> make_workspace_opener();
std::unique_ptr<WebAuthentication> make_web_authentication(CocoaBackend& backend);

}  // namespace shell::cocoa

// page_dialogs.mm: a page's alert(), confirm(), prompt() and file chooser as sheets on the web
// view's window, titled with the origin of the frame that raised them. Each completion handler is
// called exactly once: when the user ends the sheet, or by -dismissAll (the window goes away, or
// its web content process ended), as cancelled; or at once, unseen, for a document that has put up
// too many script dialogs (until -pageNavigated: the main frame committed a navigation).
@interface VoomiShellPageDialogs : NSObject
- (instancetype)initWithProductName:(const std::string&)productName;
- (void)alert:(NSString*)message
           frame:(WKFrameInfo*)frame
          window:(NSWindow*)window
    completion:(void (^)(void))completion;
- (void)confirm:(NSString*)message
           frame:(WKFrameInfo*)frame
          window:(NSWindow*)window
      completion:(void (^)(BOOL confirmed))completion;
- (void)prompt:(NSString*)message
    defaultText:(NSString*)defaultText
          frame:(WKFrameInfo*)frame
         window:(NSWindow*)window
     completion:(void (^)(NSString* text))completion;
- (void)openPanel:(WKOpenPanelParameters*)parameters
            frame:(WKFrameInfo*)frame
           window:(NSWindow*)window
       completion:(void (^)(NSArray<NSURL*>* urls))completion;
- (void)dismissAll;
- (void)pageNavigated;
@end

// stuck_page.mm: a page whose web content process stops responding. The window's own scripts go
// through -evaluate:, which times their answers; before one of the program's actions on the page
// (a script, a load), -endIfStuck: ends a process known not to answer and loads `address` (empty:
// the page's own address) in a new web view. The dialog that asks the user is a sheet of the window.
@interface VoomiShellStuckPage : NSObject
- (instancetype)initWithWindow:(shell::cocoa::NativeWindow*)window programName:(const std::string&)name;
- (void)watchWindow:(NSWindow*)window;
- (BOOL)endIfStuck:(const std::string&)address;
- (void)evaluate:(NSString*)script;
// The web content process ended, for whatever reason.
- (void)processEnded;
@end

// The link under the pointer, as the page's frame reported it for the context menu that opens.
@interface VoomiShellLinkReport : NSObject <WKScriptMessageHandler>
// A new click: whatever was reported before is not for its menu.
- (void)forget;
// The report for the menu that opens, once (empty: none).
- (NSString*)take;
@end

// The windows' web view: its context menu is an app's (context_menu.mm), and it takes the keys,
// the wheel with Command, the pinch and the mouse buttons that zoom the page and move through its
// history before the page does (zoom.mm). The program's Open Link item sends -voomiOpenLink: with
// the link as its represented object and the LinkOpening as its tag: the window's main frame loads
// it (by the navigation policy), or the new-window policy hands it to the desktop.
@interface VoomiShellWebView : WKWebView
- (instancetype)initWithFrame:(NSRect)frame
                configuration:(WKWebViewConfiguration*)configuration
                      backend:(shell::cocoa::CocoaBackend*)backend
                      options:(const shell::WindowOptions&)options
                   linkReport:(VoomiShellLinkReport*)linkReport;
// A web view to put in this one's place, for a window whose page has stopped responding: the same
// configuration (its scripts and handlers), context menu and zoom, with a web content process of
// its own.
- (VoomiShellWebView*)replacement;
- (void)voomiOpenLink:(NSMenuItem*)sender;
@end

// Own menu items send -voomiMenuItemChosen: here, with their id as the item's represented object.
// The selector is the program's own: AppKit has an -activate: of another type (NSColorWell's).
@interface VoomiShellMenuTarget : NSObject
- (instancetype)initWithBackend:(shell::cocoa::CocoaBackend*)backend;
- (void)voomiMenuItemChosen:(NSMenuItem*)sender;
@end
