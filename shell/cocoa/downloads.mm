// Downloads. The main frame's own response that the window cannot show, or that its server sends as
// an attachment, is saved where the user picks in a save panel, a sheet on the window, under the
// suggested name reduced to a plain file name; nothing is written unless the user picks a place.
// Every other download (a sub-frame's, a link with the download attribute, one the program did not
// ask for) is refused before it writes anything. WebKit hands a download to the program from
// macOS 11.3 on (WKDownload); before, there is nothing to save it with, and the main frame's
// download is refused too, with a line on stderr.

#include <cstdio>

#include "cocoa_backend.hpp"
#include "download_policy.hpp"
#include "page_dialogs.hpp"

using shell::cocoa::ns_string;
using shell::cocoa::std_string;

namespace {

NSString* content_disposition(NSURLResponse* response) {
  if (![response isKindOfClass:[NSHTTPURLResponse class]]) return nil;
  return [static_cast<NSHTTPURLResponse*>(response) valueForHTTPHeaderField:@"Content-Disposition"];
}

// The place the user picked in the panel, which has asked before replacing a file there: that file
// goes to the Trash, so that the download is given a free place (and the old file can be put back),
// or nothing is saved when it cannot go.
NSURL* free_destination(NSURL* chosen) {
  if (!chosen.isFileURL) return nil;
  NSFileManager* files = [NSFileManager defaultManager];
  if (![files fileExistsAtPath:chosen.path]) return chosen;
  return [files trashItemAtURL:chosen resultingItemURL:nil error:nil] ? chosen : nil;
}

}  // namespace

// The destination of every download the program saves. It keeps nothing of its own: a download
// knows its web view, the web view its window.
API_AVAILABLE(macos(11.3))
@interface VoomiShellDownloadSaver : NSObject <WKDownloadDelegate>
@end

@implementation VoomiShellDownloadSaver

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler {
  (void)response;
  NSWindow* window = download.webView.window;
  if (!window) {
    completionHandler(nil);  // nowhere to ask: nothing is saved
    return;
  }
  NSSavePanel* panel = [NSSavePanel savePanel];
  panel.nameFieldStringValue = ns_string(shell::detail::download_file_name(std_string(suggestedFilename)));
  NSURL* folder = [[NSFileManager defaultManager] URLForDirectory:NSDownloadsDirectory
                                                         inDomain:NSUserDomainMask
                                                appropriateForURL:nil
                                                           create:NO
                                                            error:nil];
  if (folder) panel.directoryURL = folder;
  // WebKit waits for exactly one answer: the user's, or nothing saved when the window goes first.
  auto owed = shell::cocoa::owed_sheets(window).add([panel, completionHandler] {
    [panel cancel:nil];
    completionHandler(nil);
  });
  [panel beginSheetModalForWindow:window
                completionHandler:^(NSModalResponse result) {
                  shell::cocoa::owed_sheets(window).answer(owed, [&] {
                    completionHandler(result == NSModalResponseOK ? free_destination(panel.URL) : nil);
                  });
                }];
}

@end

namespace shell::cocoa {

WKNavigationResponsePolicy response_policy(WKNavigationResponse* response, const std::string& label) {
  switch (detail::response_action(response.isForMainFrame, response.canShowMIMEType,
                                  std_string(content_disposition(response.response)))) {
    case detail::ResponseAction::Show:
      return WKNavigationResponsePolicyAllow;
    case detail::ResponseAction::Refuse:
      return WKNavigationResponsePolicyCancel;
    case detail::ResponseAction::Save:
      break;
  }
  if (@available(macOS 11.3, *)) return WKNavigationResponsePolicyDownload;
  std::fprintf(stderr, "Voomi: window %s refused a download: saving files needs macOS 11.3 or later\n",
               label.c_str());
  return WKNavigationResponsePolicyCancel;
}

bool is_download_link(WKNavigationAction* action) {
  if (@available(macOS 11.3, *)) return action.shouldPerformDownload;
  return false;  // before 11.3 WebKit hands a download link's file to no one
}

void save_download(WKDownload* download) {
  static VoomiShellDownloadSaver* saver = [[VoomiShellDownloadSaver alloc] init];
  download.delegate = saver;
}

void refuse_download(WKDownload* download) { [download cancel:nil]; }

}  // namespace shell::cocoa
