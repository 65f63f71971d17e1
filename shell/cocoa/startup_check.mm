// The window's first check, made by the shell itself while the web view starts: can a connection
// to the server of the checked address be opened? If it can before the local page has been shown,
// the web view goes straight to the address (a load that starts before the local page has been
// committed takes its place, so the local page is not in the back history). Otherwise the local
// page checks and hands over as usual: it alone decides that the app cannot be reached, through
// the web view's own network stack and the system's proxy. So this check goes direct and opens no
// TLS session: a socket stream to the host and port, closed as soon as it has opened or failed.

#include "cocoa_backend.hpp"

#include "admission.hpp"
#include "startup_check.hpp"

using shell::cocoa::CocoaBackend;

@interface VoomiShellStartupCheck : NSObject <NSStreamDelegate>
- (instancetype)initWithBackend:(CocoaBackend*)backend label:(const std::string&)label;
// Opens the connection to the address's host and port (443 unless it names one); NO when it can't.
- (BOOL)startWithAddress:(NSString*)address;
@end

@implementation VoomiShellStartupCheck {
  CocoaBackend* _backend;
  std::string _label;
  NSOutputStream* _stream;
}

- (instancetype)initWithBackend:(CocoaBackend*)backend label:(const std::string&)label {
  if ((self = [super init])) {
    _backend = backend;
    _label = label;
  }
  return self;
}

- (BOOL)startWithAddress:(NSString*)address {
  NSURL* url = [NSURL URLWithString:address];
  if (!url.host.length) return NO;
  NSInteger port = url.port ? url.port.integerValue : 443;
  if (port <= 0 || port > 65535) return NO;
  NSOutputStream* stream = nil;
  [NSStream getStreamsToHostWithName:url.host port:port inputStream:nil outputStream:&stream];
  if (!stream) return NO;
  _stream = stream;
  // The stream holds its delegate weakly; the window keeps this object until the answer.
  _stream.delegate = self;
  [_stream scheduleInRunLoop:NSRunLoop.mainRunLoop forMode:NSRunLoopCommonModes];
  [_stream open];
  return YES;
}

// The stream's delegate is not retained: it must not outlive this object scheduled.
- (void)dealloc {
  [self cancel];
}

- (void)cancel {
  if (!_stream) return;
  _stream.delegate = nil;
  [_stream removeFromRunLoop:NSRunLoop.mainRunLoop forMode:NSRunLoopCommonModes];
  [_stream close];
  _stream = nil;
}

- (void)stream:(NSStream*)stream handleEvent:(NSStreamEvent)event {
  (void)stream;
  bool reachable = event == NSStreamEventOpenCompleted || event == NSStreamEventHasSpaceAvailable;
  if (!reachable && event != NSStreamEventErrorOccurred && event != NSStreamEventEndEncountered) return;
  [self cancel];
  // The backend lets go of this object in the call: nothing of it is used after.
  CocoaBackend* backend = _backend;
  std::string label = _label;
  backend->startup_checked(label, reachable);
}

@end

namespace shell::cocoa {

void CocoaBackend::check_first(NativeWindow& window) {
  VoomiShellStartupCheck* check = [[VoomiShellStartupCheck alloc] initWithBackend:this label:window.label];
  if ([check startWithAddress:ns_string(window.options.checked_url)]) window.startup_check = check;
}

void CocoaBackend::startup_checked(const std::string& label, bool reachable) {
  auto w = find(label);
  if (!w) return;
  NativeWindow& window = **w;
  window.startup_check = nil;
  WKWebView* view = window.view;
  std::string current = view.URL ? std_string(view.URL.absoluteString) : std::string();
  bool shown = view.backForwardList.currentItem != nil;
  auto next = detail::address_after_check(window.options, current, shown, reachable);
  if (!next) return;
  NSURL* address = [NSURL URLWithString:ns_string(*next)];
  if (address) [view loadRequest:[NSURLRequest requestWithURL:address]];
}

}  // namespace shell::cocoa
