// A page's dialogs: alert(), confirm() and prompt() as alert sheets on the window, a file chooser
// as an open panel sheet. Each is titled with the origin of the frame that raised it (the
// program's own page by the program's name), so that a page can speak neither as the program nor
// as another site; the page's text is shown as text. WebKit waits for every completion handler,
// and takes a second call, or none, as a fault: the pending answers see to exactly one.
//
// A document that floods the window with script dialogs has the rest answered at once, unseen
// (DialogFloodGuard, as on Linux). WebKit names no document: a frame's is its kind, its origin
// and its address, and every document goes when the main frame commits a navigation.

#include <cstdio>

#include "cocoa_backend.hpp"
#include "dialog_floods.hpp"
#include "page_dialogs.hpp"
#include "pending_answers.hpp"
#include "shell/command.hpp"

using shell::cocoa::ns_string;

@implementation VoomiShellPageDialogs {
  std::string _productName;
  shell::detail::PendingAnswers _pending;
  shell::detail::DialogFloodGuard _floods;
}

- (instancetype)initWithProductName:(const std::string&)productName {
  if ((self = [super init])) _productName = productName;
  return self;
}

// Let go of without -dismissAll (its window freed): what is still owed is answered now.
- (void)dealloc {
  _pending.cancel_all();
}

// By the frame's security origin as WebKit reports it, serialised, and the same rule as on Linux.
- (NSString*)titleFor:(WKFrameInfo*)frame {
  auto origin = shell::detail::call_origin(shell::cocoa::engine_origin(frame)).security_origin;
  return ns_string(shell::detail::script_dialog_title(origin, _productName));
}

// Whether the frame's document may put up one more script dialog; the first time it may not, the
// program says so.
- (BOOL)mayShow:(WKFrameInfo*)frame {
  const auto engine = shell::cocoa::engine_origin(frame);
  const std::string origin = shell::detail::call_origin(engine).security_origin;
  const std::string document = std::string(frame.isMainFrame ? "main " : "frame ") + origin + " " + engine.url;
  switch (_floods.on_dialog(document)) {
    case shell::detail::DialogFloodGuard::Next::Show:
      return YES;
    case shell::detail::DialogFloodGuard::Next::Silence:
      std::fputs(_floods.silence_line(shell::detail::script_dialog_title(origin, _productName)).c_str(), stderr);
      return NO;
    case shell::detail::DialogFloodGuard::Next::StaySilent:
      return NO;
  }
  return NO;
}

- (void)pageNavigated {
  _floods.forget_all();
}

- (NSAlert*)alertFor:(WKFrameInfo*)frame text:(NSString*)text buttons:(NSArray<NSString*>*)buttons {
  NSAlert* alert = [[NSAlert alloc] init];
  alert.messageText = [self titleFor:frame];
  alert.informativeText = ns_string(shell::detail::script_dialog_text(shell::cocoa::std_string(text ? text : @"")));
  for (NSString* button in buttons) [alert addButtonWithTitle:button];
  return alert;
}

// Shows `alert` as a sheet on `window` and answers once: `answer` with the button the user chose,
// or `cancel` when the window goes away first. Without a window there is nowhere to ask.
- (void)show:(NSAlert*)alert
      window:(NSWindow*)window
      answer:(void (^)(NSModalResponse response))answer
      cancel:(void (^)(void))cancel {
  if (!window) {
    cancel();
    return;
  }
  auto owed = _pending.add([alert, cancel] {
    NSWindow* sheet = alert.window;
    if (NSWindow* parent = sheet.sheetParent) [parent endSheet:sheet returnCode:NSModalResponseAbort];
    cancel();
  });
  __weak VoomiShellPageDialogs* weakSelf = self;
  [alert beginSheetModalForWindow:window
                completionHandler:^(NSModalResponse response) {
                  VoomiShellPageDialogs* dialogs = weakSelf;
                  if (dialogs) dialogs->_pending.answer(owed, [&] { answer(response); });
                }];
}

- (void)alert:(NSString*)message
         frame:(WKFrameInfo*)frame
        window:(NSWindow*)window
    completion:(void (^)(void))completion {
  if (![self mayShow:frame]) {
    completion();
    return;
  }
  [self show:[self alertFor:frame text:message buttons:@[ @"OK" ]]
      window:window
      answer:^(NSModalResponse response) {
        (void)response;
        completion();
      }
      cancel:completion];
}

- (void)confirm:(NSString*)message
          frame:(WKFrameInfo*)frame
         window:(NSWindow*)window
     completion:(void (^)(BOOL confirmed))completion {
  if (![self mayShow:frame]) {
    completion(NO);
    return;
  }
  [self show:[self alertFor:frame text:message buttons:@[ @"OK", @"Cancel" ]]
      window:window
      answer:^(NSModalResponse response) {
        completion(response == NSAlertFirstButtonReturn ? YES : NO);
      }
      cancel:^{
        completion(NO);
      }];
}

- (void)prompt:(NSString*)message
    defaultText:(NSString*)defaultText
          frame:(WKFrameInfo*)frame
         window:(NSWindow*)window
     completion:(void (^)(NSString* text))completion {
  if (![self mayShow:frame]) {
    completion(nil);
    return;
  }
  NSAlert* alert = [self alertFor:frame text:message buttons:@[ @"OK", @"Cancel" ]];
  NSTextField* field = [[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, 300, 24)];
  field.stringValue = defaultText ? defaultText : @"";
  alert.accessoryView = field;
  NSWindow* sheet = alert.window;
  sheet.initialFirstResponder = field;
  [self show:alert
      window:window
      answer:^(NSModalResponse response) {
        completion(response == NSAlertFirstButtonReturn ? field.stringValue : nil);
      }
      cancel:^{
        completion(nil);
      }];
}

// The panel offers what the page's input asks for: several files, or folders, only when it says so.
- (void)openPanel:(WKOpenPanelParameters*)parameters
            frame:(WKFrameInfo*)frame
           window:(NSWindow*)window
       completion:(void (^)(NSArray<NSURL*>* urls))completion {
  if (!window) {
    completion(nil);
    return;
  }
  NSOpenPanel* panel = [NSOpenPanel openPanel];
  panel.canChooseFiles = YES;
  panel.canChooseDirectories = parameters.allowsDirectories;
  panel.allowsMultipleSelection = parameters.allowsMultipleSelection;
  NSString* title = [self titleFor:frame];
  panel.title = title;
  panel.message = title;
  auto owed = _pending.add([panel, completion] {
    [panel cancel:nil];
    completion(nil);
  });
  __weak VoomiShellPageDialogs* weakSelf = self;
  [panel beginSheetModalForWindow:window
                completionHandler:^(NSModalResponse response) {
                  VoomiShellPageDialogs* dialogs = weakSelf;
                  if (dialogs)
                    dialogs->_pending.answer(owed, [&] { completion(response == NSModalResponseOK ? panel.URLs : nil); });
                }];
}

- (void)dismissAll {
  _pending.cancel_all();
}

@end
