// A page whose web content process has stopped responding, on the Mac. WKWebView says nothing in
// public of its process's responsiveness, so the window times what it asks of the page: the
// program's own scripts, and, while the window is key, a ping of its own every few seconds. The
// decisions are PageResponsiveness' (shell/core), as on Linux. Ending the stuck process is done
// the public way: the window puts a new web view with the same configuration and delegate in
// place of the stuck one, which it closes, and loads the page in the new one (WebKit gives the
// new view a process of its own; killing a process is private API).

#include "cocoa_backend.hpp"

#include <string>

#include "page_responsiveness.hpp"

using shell::cocoa::ns_string;
using shell::cocoa::std_string;
using Answer = shell::detail::PageResponsiveness::Answer;
using Action = shell::detail::PageResponsiveness::Action;

@implementation VoomiShellStuckPage {
  shell::cocoa::NativeWindow* _window;
  NSString* _title;
  shell::detail::PageResponsiveness _state;
  NSAlert* _alert;
  NSUInteger _generation;  // of the web view: answers from a closed one do not count
  NSUInteger _waiting;     // scripts handed over and not yet answered
  BOOL _probing;
  BOOL _pinging;
}

- (instancetype)initWithWindow:(shell::cocoa::NativeWindow*)window programName:(const std::string&)name {
  if ((self = [super init])) {
    _window = window;
    _title = ns_string(shell::detail::stuck_page_title(name));
  }
  return self;
}

- (void)dealloc {
  [[NSNotificationCenter defaultCenter] removeObserver:self];
}

// Pings while the window is key: the user may be trying to use the page.
- (void)watchWindow:(NSWindow*)window {
  NSNotificationCenter* center = [NSNotificationCenter defaultCenter];
  [center addObserver:self selector:@selector(windowBecameKey:) name:NSWindowDidBecomeKeyNotification object:window];
}

- (void)windowBecameKey:(NSNotification*)notification {
  (void)notification;
  if (!_pinging) [self ping];
}

- (void)ping {
  _pinging = _window->window.isKeyWindow;
  if (!_pinging) return;
  if (!_waiting) [self evaluate:@"0"];
  [self performSelector:@selector(ping) withObject:nil afterDelay:shell::detail::PageResponsiveness::kProbeTimeout.count()];
}

- (BOOL)endIfStuck:(const std::string&)address {
  if (_state.on_action() == Action::HandToPage) return NO;
  [self endProcess:address];
  return YES;
}

- (void)evaluate:(NSString*)script {
  const NSUInteger generation = _generation;
  __weak VoomiShellStuckPage* weakSelf = self;
  [_window->view evaluateJavaScript:script
                  completionHandler:^(id result, NSError* error) {
                    (void)result;
                    (void)error;  // a thrown exception is an answer too
                    [weakSelf answered:generation];
                  }];
  ++_waiting;
  if (!_probing) [self probeLater];
}

- (void)probeLater {
  _probing = YES;
  [self performSelector:@selector(probeTimedOut)
             withObject:nil
             afterDelay:shell::detail::PageResponsiveness::kProbeTimeout.count()];
}

- (void)probeTimedOut {
  _probing = NO;
  if (!_waiting) return;
  // A page waiting for the user's answer to one of its dialogs runs no script meanwhile.
  NSWindow* sheet = _window->window.attachedSheet;
  if (sheet && (!_alert || sheet != _alert.window)) {
    [self probeLater];
    return;
  }
  [self setResponding:NO];
}

- (void)answered:(NSUInteger)generation {
  if (generation != _generation) return;
  if (_waiting) --_waiting;
  [self setResponding:YES];
}

- (void)setResponding:(BOOL)responding {
  if (_state.set_responding(responding)) [self closeAlert];
  [self scheduleAsk];
}

- (void)scheduleAsk {
  [NSObject cancelPreviousPerformRequestsWithTarget:self selector:@selector(askNow) object:nil];
  auto due = _state.next_ask();
  if (!due) return;
  const auto left = std::chrono::duration<double>(*due - std::chrono::steady_clock::now()).count();
  [self performSelector:@selector(askNow) withObject:nil afterDelay:left > 0 ? left : 0];
}

- (void)askNow {
  if (!_state.ask_now()) {
    [self scheduleAsk];
    return;
  }
  NSAlert* alert = [[NSAlert alloc] init];
  alert.messageText = _title;
  alert.informativeText = ns_string(std::string(shell::detail::kStuckPageText));
  [alert addButtonWithTitle:ns_string(std::string(shell::detail::kWaitButton))];
  [alert addButtonWithTitle:ns_string(std::string(shell::detail::kReloadButton))];
  _alert = alert;
  __weak VoomiShellStuckPage* weakSelf = self;
  [alert beginSheetModalForWindow:_window->window
                completionHandler:^(NSModalResponse response) {
                  [weakSelf alert:alert endedWith:response];
                }];
}

- (void)alert:(NSAlert*)alert endedWith:(NSModalResponse)response {
  if (alert != _alert) return;  // closed by the program: answered already
  _alert = nil;
  const Answer answer = response == NSAlertSecondButtonReturn ? Answer::Reload : Answer::Wait;
  if (_state.answered(answer) == Action::EndProcess) {
    [self endProcess:{}];
  } else if (answer == Answer::Reload) {
    [_window->view reload];  // it answered just before: a plain reload
  } else {
    [self scheduleAsk];
  }
}

- (void)closeAlert {
  NSAlert* alert = _alert;
  _alert = nil;
  if (!alert) return;
  NSWindow* sheet = alert.window;
  if (NSWindow* parent = sheet.sheetParent) [parent endSheet:sheet returnCode:NSModalResponseAbort];
}

- (void)endProcess:(const std::string&)address {
  VoomiShellWebView* stuck = _window->view;
  const std::string target = !address.empty() ? address : stuck.URL ? std_string(stuck.URL.absoluteString) : "";
  // The window's own kind of web view, so that its context menu and zoom stay the program's.
  VoomiShellWebView* view = [stuck replacement];
  view.navigationDelegate = stuck.navigationDelegate;  // the window's, with its crash-loop guard
  view.UIDelegate = stuck.UIDelegate;
  stuck.navigationDelegate = nil;
  stuck.UIDelegate = nil;
  [stuck stopLoading];
  _window->window.contentView = view;  // the stuck view leaves the window and is released
  _window->view = view;
  [self processEnded];
  // Counted by the window's crash-loop guard like any other end of its web content process.
  const std::string next = shell::cocoa::page_after_stuck_end(_window->view_delegate, target);
  NSURL* url = next.empty() ? nil : [NSURL URLWithString:ns_string(next)];
  if (url) [view loadRequest:[NSURLRequest requestWithURL:url]];
}

- (void)processEnded {
  ++_generation;
  _waiting = 0;
  _state.process_ended();
  [self closeAlert];
  [self scheduleAsk];
}

@end
