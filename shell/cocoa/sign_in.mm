// The system's web-authentication sheet: ASWebAuthenticationSession, attached to a window of the
// program through a presentation anchor. The anchor's class, AnchorProvider, is registered with the
// Objective-C runtime at the first sign-in, under a name qualified with this module and the
// program's version, so that it cannot collide with a class of the same name elsewhere in the
// process. Sessions start and are cancelled on the main thread; the system may complete them on a
// thread of its own.

#import <AuthenticationServices/AuthenticationServices.h>
#import <objc/runtime.h>

#include <map>

#include "cocoa_backend.hpp"

namespace shell::cocoa {

namespace {

// The address of this byte is the key under which an anchor holds its window.
const char kAnchorWindow = 0;

std::string anchor_class_name(const std::string& version) {
  std::string qualifier = version;
  for (auto& c : qualifier)
    if (c == '.' || c == '-' || c == '+') c = '_';
  return "VoomiShellCocoa_v" + qualifier + ".AnchorProvider";
}

// An NSObject adopting ASWebAuthenticationPresentationContextProviding whose anchor is the window
// it was given. The window is held strongly and let go of with the anchor.
Class anchor_provider_class(const std::string& version) {
  static Class registered = Nil;
  if (registered) return registered;
  std::string name = anchor_class_name(version);
  if (Class existing = objc_getClass(name.c_str())) return registered = existing;
  Class made = objc_allocateClassPair([NSObject class], name.c_str(), 0);
  if (!made) return Nil;
  class_addProtocol(made, @protocol(ASWebAuthenticationPresentationContextProviding));
  IMP anchor = imp_implementationWithBlock(^NSWindow*(id self, ASWebAuthenticationSession* session) {
    (void)session;
    return objc_getAssociatedObject(self, &kAnchorWindow);
  });
  class_addMethod(made, @selector(presentationAnchorForWebAuthenticationSession:), anchor, "@@:@");
  objc_registerClassPair(made);
  return registered = made;
}

id make_anchor(Class provider_class, NSWindow* window) {
  id anchor = [[provider_class alloc] init];
  objc_setAssociatedObject(anchor, &kAnchorWindow, window, OBJC_ASSOCIATION_RETAIN_NONATOMIC);
  return anchor;
}

class AuthenticationSheets final : public WebAuthentication {
 public:
  explicit AuthenticationSheets(CocoaBackend& backend) : backend_(backend) {}

  Result<SessionId> start(const WebAuthRequest& request, Completion completion) override {
    if (![NSThread isMainThread]) return fail("a web-authentication session starts on the main thread");
    NSWindow* window = backend_.ns_window(request.window);
    if (!window) return fail("window `" + request.window + "` not found");
    NSURL* address = [NSURL URLWithString:ns_string(request.url)];
    if (!address) return fail("the system cannot open `" + request.url + "`");
    Class provider_class = anchor_provider_class(backend_.context().version);
    if (!provider_class) return fail("the presentation anchor's class could not be registered");

    SessionId number = ++last_id_;
    auto finished = std::make_shared<Completion>(std::move(completion));
    ASWebAuthenticationSession* session =
        [[ASWebAuthenticationSession alloc] initWithURL:address
                                      callbackURLScheme:ns_string(request.callback_scheme)
                                      completionHandler:^(NSURL* _Nullable callback, NSError* _Nullable error) {
                                        (void)error;
                                        std::optional<std::string> link;
                                        if (callback && callback.absoluteString) link = std_string(callback.absoluteString);
                                        (*finished)(link);
                                        dispatch_async(dispatch_get_main_queue(), ^{
                                          sessions_.erase(number);
                                        });
                                      }];
    id anchor = make_anchor(provider_class, window);
    session.presentationContextProvider = anchor;
    session.prefersEphemeralWebBrowserSession = request.ephemeral ? YES : NO;
    if (![session start]) return fail("the web-authentication sheet could not be shown");
    // The session only references its anchor weakly; both are kept until it ends.
    sessions_[number] = Session{session, anchor};
    return number;
  }

  void cancel(SessionId number) override {
    auto it = sessions_.find(number);
    if (it == sessions_.end()) return;
    ASWebAuthenticationSession* session = it->second.session;
    sessions_.erase(it);
    [session cancel];
  }

 private:
  struct Session {
    ASWebAuthenticationSession* session = nil;
    id anchor = nil;
  };

  CocoaBackend& backend_;
  SessionId last_id_ = 0;
  std::map<SessionId, Session> sessions_;  // main thread only
};

}  // namespace

std::unique_ptr<WebAuthentication> make_web_authentication(CocoaBackend& backend) {
  return std::make_unique<AuthenticationSheets>(backend);
}

}  // namespace shell::cocoa
