// Web views: the program's local origin through a URL scheme handler, the injected script as a
// user script, the command bridge, and the policies that keep the web view to its own pages.

#include <cstdio>

#include "admission.hpp"
#include "cocoa_backend.hpp"
#include "crash_loop_guard.hpp"
#include "mac_window_input.hpp"

using shell::cocoa::ns_string;
using shell::cocoa::std_string;

// Serves the program's embedded files under app://localhost/.
@interface VoomiShellLocalOrigin : NSObject <WKURLSchemeHandler>
- (instancetype)initWithAssets:(shell::AssetLookup)assets;
@end

@implementation VoomiShellLocalOrigin {
  shell::AssetLookup _assets;
}

- (instancetype)initWithAssets:(shell::AssetLookup)assets {
  if ((self = [super init])) _assets = std::move(assets);
  return self;
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)task {
  (void)webView;
  NSURL* url = task.request.URL;
  std::string key = std_string(url.path);
  if (key.empty() || key == "/") key = "/index.html";
  auto asset = _assets ? _assets(key) : std::nullopt;
  if (!asset) {
    [task didFailWithError:[NSError errorWithDomain:NSURLErrorDomain code:NSURLErrorFileDoesNotExist userInfo:nil]];
    return;
  }
  NSURLResponse* response = [[NSURLResponse alloc] initWithURL:url
                                                      MIMEType:ns_string(asset->content_type)
                                         expectedContentLength:static_cast<NSInteger>(asset->bytes.size())
                                              textEncodingName:nil];
  [task didReceiveResponse:response];
  [task didReceiveData:[NSData dataWithBytes:asset->bytes.data() length:asset->bytes.size()]];
  [task didFinish];
}

// Every task is answered in full when it starts; there is nothing left to stop.
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)task {
  (void)webView;
  (void)task;
}

@end

// The window's policies: the navigation policy for the main frame, the new-window policy for
// every request of a new window (the shell never opens a second web view), and the page's
// dialogs on the window.
@interface VoomiShellWebViewDelegate : NSObject <WKNavigationDelegate, WKUIDelegate>
- (instancetype)initWithOptions:(const shell::WindowOptions&)options
                        trusting:(const std::optional<shell::TrustedCertificate>&)trusted
                         dialogs:(VoomiShellPageDialogs*)dialogs
                       stuckPage:(VoomiShellStuckPage*)stuckPage;
- (std::string)pageAfterStuckEnd:(const std::string&)address;
@end

@implementation VoomiShellWebViewDelegate {
  shell::NavigationPolicy _onNavigation;
  shell::NewWindowPolicy _onNewWindow;
  shell::UnreachablePolicy _onUnreachable;
  shell::AuthenticationPolicy _onAuthentication;
  std::string _label;
  std::string _firstPage;
  std::string _crashPage;
  shell::detail::CrashLoopGuard _webProcessEnds;
  std::optional<shell::TrustedCertificate> _trusted;
  VoomiShellPageDialogs* _dialogs;
  __weak VoomiShellStuckPage* _stuckPage;
}

- (instancetype)initWithOptions:(const shell::WindowOptions&)options
                        trusting:(const std::optional<shell::TrustedCertificate>&)trusted
                         dialogs:(VoomiShellPageDialogs*)dialogs
                       stuckPage:(VoomiShellStuckPage*)stuckPage {
  if ((self = [super init])) {
    _trusted = trusted;
    _dialogs = dialogs;
    _stuckPage = stuckPage;
    _onNavigation = options.on_navigation;
    _onNewWindow = options.on_new_window;
    _onUnreachable = options.on_unreachable;
    _onAuthentication = options.on_authentication;
    _label = options.label;
    _firstPage = shell::detail::local_address(options.local_page);
    _crashPage = shell::detail::local_address(options.crash_page.empty() ? options.local_page : options.crash_page);
  }
  return self;
}

// WebKit says which frame a navigation is for: only the main frame's are put to the policy.
// Sub-frames load as they ask (WebKit hands nothing of theirs to the desktop), and a request
// without a target frame is a new window, which the UI delegate below decides.
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)action
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  (void)webView;
  // A link with the download attribute, in any frame, saves nothing (downloads.mm).
  if (shell::cocoa::is_download_link(action)) {
    decisionHandler(WKNavigationActionPolicyCancel);
    return;
  }
  WKFrameInfo* target = action.targetFrame;
  if (!target || !target.isMainFrame || !_onNavigation) {
    decisionHandler(WKNavigationActionPolicyAllow);
    return;
  }
  auto decision = _onNavigation(std_string(action.request.URL.absoluteString));
  decisionHandler(decision == shell::NavigationDecision::Cancel ? WKNavigationActionPolicyCancel
                                                               : WKNavigationActionPolicyAllow);
}

- (nullable WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)action
                    windowFeatures:(WKWindowFeatures*)windowFeatures {
  (void)webView;
  (void)configuration;
  (void)windowFeatures;
  if (_onNewWindow) _onNewWindow(std_string(action.request.URL.absoluteString));
  return nil;
}

- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler {
  [_dialogs alert:message frame:frame window:webView.window completion:completionHandler];
}

- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler {
  [_dialogs confirm:message frame:frame window:webView.window completion:completionHandler];
}

- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(nullable NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* _Nullable result))completionHandler {
  [_dialogs prompt:prompt defaultText:defaultText frame:frame window:webView.window completion:completionHandler];
}

- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* _Nullable URLs))completionHandler {
  [_dialogs openPanel:parameters frame:frame window:webView.window completion:completionHandler];
}

// The main frame has a new document, and with it every frame: their dialogs count afresh.
- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation {
  (void)webView;
  (void)navigation;
  [_dialogs pageNavigated];
  _webProcessEnds.page_shown();
}

// Certificates, and passwords for the window's own pages only (authentication.mm).
- (void)webView:(WKWebView*)webView
    didReceiveAuthenticationChallenge:(NSURLAuthenticationChallenge*)challenge
                    completionHandler:(void (^)(NSURLSessionAuthChallengeDisposition disposition,
                                                NSURLCredential* _Nullable credential))completionHandler {
  shell::cocoa::answer_challenge(challenge, _trusted, _onAuthentication, webView.window, completionHandler);
}

// Responses: the main frame's own that the window cannot show, or that come as an attachment,
// become downloads, saved where the user picks; a sub-frame's are refused (downloads.mm).
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler {
  (void)webView;
  decisionHandler(shell::cocoa::response_policy(navigationResponse, _label));
}

- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3)) {
  (void)webView;
  (void)navigationResponse;
  shell::cocoa::save_download(download);
}

// The program never asks for a navigation to be saved: such a download is not its own.
- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3)) {
  (void)webView;
  (void)navigationAction;
  shell::cocoa::refuse_download(download);
}

// A load of the main frame failed before any answer. When the site could not be reached, the
// window shows the program's own page for it rather than a blank view without a way back.
- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(WKNavigation*)navigation
                       withError:(NSError*)error {
  (void)navigation;
  if (!_onUnreachable || ![error.domain isEqualToString:NSURLErrorDomain] || error.code == NSURLErrorCancelled)
    return;
  id failed = [error.userInfo objectForKey:NSURLErrorFailingURLErrorKey];
  if (![failed isKindOfClass:[NSURL class]]) return;
  auto page = _onUnreachable(std_string([static_cast<NSURL*>(failed) absoluteString]));
  if (!page) return;
  NSURL* url = [NSURL URLWithString:ns_string(shell::detail::local_address(*page))];
  if (url) [webView loadRequest:[NSURLRequest requestWithURL:url]];
}

// The web content process ended (a crash, memory pressure, killed): the window would stay frozen
// on its last picture, so it starts again from its first page; unless the process keeps ending,
// when it shows its crash page instead of loading for ever what ends it.
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
  // The page that asked is gone: its sheets go with it.
  [_dialogs dismissAll];
  [_stuckPage processEnded];
  std::string page = _firstPage;
  switch (_webProcessEnds.on_end()) {
    case shell::detail::CrashLoopGuard::Next::Reload:
      std::fprintf(stderr, "Voomi: the web process of window %s ended; loading its local page again\n",
                   _label.c_str());
      break;
    case shell::detail::CrashLoopGuard::Next::Stop:
      std::fputs(_webProcessEnds.stop_line(_label, "ended").c_str(), stderr);
      page = _crashPage;
      break;
    case shell::detail::CrashLoopGuard::Next::StayStopped:
      page = _crashPage;
      break;
    case shell::detail::CrashLoopGuard::Next::GiveUp:
      std::fprintf(stderr, "Voomi: the web process of window %s ended again before any page could show; "
                   "not loading a page again on its own\n", _label.c_str());
      return;
  }
  NSURL* url = [NSURL URLWithString:ns_string(page)];
  if (url) [webView loadRequest:[NSURLRequest requestWithURL:url]];
}

// The window ended a process that had stopped responding (stuck_page.mm): an end like the others.
- (std::string)pageAfterStuckEnd:(const std::string&)address {
  [_dialogs dismissAll];
  static constexpr const char* kHow = "stopped responding and was ended";
  switch (_webProcessEnds.on_end()) {
    case shell::detail::CrashLoopGuard::Next::Reload:
      if (address.empty()) break;
      std::fprintf(stderr, "Voomi: the web process of window %s %s; loading the page again\n", _label.c_str(), kHow);
      return address;
    case shell::detail::CrashLoopGuard::Next::Stop:
      std::fputs(_webProcessEnds.stop_line(_label, kHow).c_str(), stderr);
      return _crashPage;
    case shell::detail::CrashLoopGuard::Next::StayStopped:
      return _crashPage;
    case shell::detail::CrashLoopGuard::Next::GiveUp:
      return {};  // nothing to load
  }
  std::fprintf(stderr, "Voomi: the web process of window %s %s; loading its local page again\n", _label.c_str(), kHow);
  return _firstPage;
}

@end

@implementation VoomiShellWebView {
  shell::cocoa::CocoaBackend* _backend;
  std::string _label;
  shell::LinkOpeningQuery _linkOpening;
  shell::NewWindowPolicy _onNewWindow;
  VoomiShellLinkReport* _linkReport;
  shell::detail::MacPinch _pinch;
}

- (instancetype)initWithFrame:(NSRect)frame
                configuration:(WKWebViewConfiguration*)configuration
                      backend:(shell::cocoa::CocoaBackend*)backend
                      options:(const shell::WindowOptions&)options
                   linkReport:(VoomiShellLinkReport*)linkReport {
  if ((self = [super initWithFrame:frame configuration:configuration])) {
    _backend = backend;
    _label = options.label;
    _linkOpening = options.link_opening;
    _onNewWindow = options.on_new_window;
    _linkReport = linkReport;
  }
  return self;
}

- (VoomiShellWebView*)replacement {
  VoomiShellWebView* view = [[VoomiShellWebView alloc] initWithFrame:self.frame configuration:self.configuration];
  if (!view) return nil;
  view->_backend = _backend;
  view->_label = _label;
  view->_linkOpening = _linkOpening;
  view->_onNewWindow = _onNewWindow;
  view->_linkReport = _linkReport;
  view.pageZoom = self.pageZoom;
  return view;
}

// The keys the window handles itself come here with Command held, before the page and the menus
// (none of them is a menu's shortcut); any other goes on as before.
- (BOOL)performKeyEquivalent:(NSEvent*)event {
  if (event.type == NSEventTypeKeyDown) {
    NSString* characters = event.charactersIgnoringModifiers;
    const auto character = characters.length > 0 ? static_cast<char32_t>([characters characterAtIndex:0]) : U'\0';
    const auto action = shell::detail::window_key_action(
        shell::detail::mac_key_press(character, static_cast<std::uint64_t>(event.modifierFlags)),
        shell::detail::KeyConvention::Mac);
    if (action != shell::detail::WindowKeyAction::None) {
      _backend->window_key(_label, action);
      return YES;
    }
  }
  return [super performKeyEquivalent:event];
}

// A click starts a menu afresh: a link reported for an earlier one (whose menu the page
// suppressed) is not this one's.
- (void)mouseDown:(NSEvent*)event {
  [_linkReport forget];
  [super mouseDown:event];
}

- (void)rightMouseDown:(NSEvent*)event {
  [_linkReport forget];
  [super rightMouseDown:event];
}

// The mouse's back and forward buttons move once a press; neither their presses nor their
// releases reach the page, which would take them for clicks of its own.
- (void)otherMouseDown:(NSEvent*)event {
  [_linkReport forget];
  const auto action =
      shell::detail::mouse_button_action(static_cast<std::uint32_t>(event.buttonNumber), shell::detail::KeyConvention::Mac);
  if (action == shell::detail::WindowKeyAction::None) {
    [super otherMouseDown:event];
    return;
  }
  _backend->window_key(_label, action);
}

- (void)otherMouseUp:(NSEvent*)event {
  if (shell::detail::mouse_button_action(static_cast<std::uint32_t>(event.buttonNumber),
                                         shell::detail::KeyConvention::Mac) == shell::detail::WindowKeyAction::None)
    [super otherMouseUp:event];
}

// Command with the wheel zooms the page in its steps, in place of scrolling it.
- (void)scrollWheel:(NSEvent*)event {
  const auto notches = shell::detail::mac_zoom_scroll(event.scrollingDeltaY, event.hasPreciseScrollingDeltas == YES,
                                                      event.momentumPhase != NSEventPhaseNone,
                                                      static_cast<std::uint64_t>(event.modifierFlags));
  if (!notches) {
    [super scrollWheel:event];
    return;
  }
  _backend->zoom_to(_backend->page_zoom().scrolled(*notches));
}

// A pinch zooms the page in the same steps, in place of WebKit's own magnification (which stays
// off), from the level it began at.
- (void)magnifyWithEvent:(NSEvent*)event {
  if (event.phase == NSEventPhaseBegan) {
    _pinch.began();
    _backend->page_zoom().pinch_began();
  }
  if (event.phase == NSEventPhaseEnded || event.phase == NSEventPhaseCancelled) return;
  _backend->zoom_to(_backend->page_zoom().pinched(_pinch.changed(event.magnification)));
}

- (void)willOpenMenu:(NSMenu*)menu withEvent:(NSEvent*)event {
  [super willOpenMenu:menu withEvent:event];
  shell::cocoa::cut_context_menu(menu, [_linkReport take], _linkOpening, self);
}

- (void)voomiOpenLink:(NSMenuItem*)sender {
  NSString* link = [sender.representedObject isKindOfClass:[NSString class]] ? sender.representedObject : nil;
  if (!link) return;
  switch (static_cast<shell::LinkOpening>(sender.tag)) {
    case shell::LinkOpening::InWindow: {
      // A load of the main frame like any other: the navigation policy sees it.
      NSURL* url = [NSURL URLWithString:link];
      if (url) [self loadRequest:[NSURLRequest requestWithURL:url]];
      break;
    }
    case shell::LinkOpening::Outside:
      // The user asks for the link elsewhere, as a new window does: it goes to the default handler.
      if (_onNewWindow) _onNewWindow(std_string(link));
      break;
    case shell::LinkOpening::Nowhere:
      break;
  }
}

@end

namespace shell::cocoa {

std::string page_after_stuck_end(VoomiShellWebViewDelegate* delegate, const std::string& address) {
  return [delegate pageAfterStuckEnd:address];
}

VoomiShellWebView* make_web_view(CocoaBackend& backend, NativeWindow& window, NSRect frame) {
  WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
  [configuration setURLSchemeHandler:[[VoomiShellLocalOrigin alloc] initWithAssets:backend.context().assets]
                        forURLScheme:ns_string(std::string(kLocalScheme))];

  WKUserContentController* content = [[WKUserContentController alloc] init];
  if (!window.options.init_script.empty())
    [content addUserScript:[[WKUserScript alloc] initWithSource:ns_string(window.options.init_script)
                                                  injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                               forMainFrameOnly:YES]];
  install_command_bridge(backend, content, window.label);
  VoomiShellLinkReport* link_report = install_link_report(content);
  configuration.userContentController = content;

  VoomiShellWebView* view = [[VoomiShellWebView alloc] initWithFrame:frame
                                               configuration:configuration
                                                     backend:&backend
                                                     options:window.options
                                                  linkReport:link_report];
  window.dialogs = [[VoomiShellPageDialogs alloc] initWithProductName:backend.context().product_name];
  window.stuck_page = [[VoomiShellStuckPage alloc] initWithWindow:&window programName:backend.context().product_name];
  window.view_delegate = [[VoomiShellWebViewDelegate alloc] initWithOptions:window.options
                                                                     trusting:backend.context().trusted_certificate
                                                                      dialogs:window.dialogs
                                                                    stuckPage:window.stuck_page];
  view.navigationDelegate = window.view_delegate;
  view.UIDelegate = window.view_delegate;
  return view;
}

}  // namespace shell::cocoa
