// Authentication challenges of a window's loads. WKWebView shows no password dialog of its own: a
// password is asked for, in a sheet on the window, only for the origins the window's policy allows
// (the app's own); every other challenge goes on without credentials, so that the server's own
// refusal shows. The server's certificate is the system's to check, with the variant's trusted
// certificate for its host (certificate_trust.mm); the user's proxy is the system's too.

#include "authentication_challenge.hpp"
#include "cocoa_backend.hpp"

using shell::cocoa::ns_string;
using shell::cocoa::std_string;

namespace shell::cocoa {

namespace {

detail::ChallengeMethod method_of(NSString* method) {
  if ([method isEqualToString:NSURLAuthenticationMethodServerTrust]) return detail::ChallengeMethod::ServerTrust;
  for (NSString* password in @[
         NSURLAuthenticationMethodHTTPBasic, NSURLAuthenticationMethodHTTPDigest, NSURLAuthenticationMethodNTLM,
         NSURLAuthenticationMethodDefault
       ])
    if ([method isEqualToString:password]) return detail::ChallengeMethod::Password;
  return detail::ChallengeMethod::Other;
}

// A sheet with a user name and a password field. Sign In answers with what was typed, for this
// session only (nothing is kept on disk); Cancel, or the window going away, without credentials.
void ask_for_password(NSURLAuthenticationChallenge* challenge, const std::string& origin, NSWindow* window,
                      ChallengeCompletion completion) {
  if (!window) {
    completion(NSURLSessionAuthChallengeUseCredential, nil);
    return;
  }
  auto text = detail::password_prompt_text(origin, std_string(challenge.protectionSpace.realm));
  NSAlert* alert = [[NSAlert alloc] init];
  alert.messageText = ns_string(text.message);
  alert.informativeText = ns_string(text.informative);
  [alert addButtonWithTitle:@"Sign In"];
  [alert addButtonWithTitle:@"Cancel"];

  NSView* fields = [[NSView alloc] initWithFrame:NSMakeRect(0, 0, 260, 56)];
  NSTextField* user = [[NSTextField alloc] initWithFrame:NSMakeRect(0, 32, 260, 24)];
  user.placeholderString = @"User name";
  NSString* proposed = challenge.proposedCredential.user;
  user.stringValue = proposed ? proposed : @"";
  NSSecureTextField* password = [[NSSecureTextField alloc] initWithFrame:NSMakeRect(0, 0, 260, 24)];
  password.placeholderString = @"Password";
  user.nextKeyView = password;
  [fields addSubview:user];
  [fields addSubview:password];
  alert.accessoryView = fields;
  NSWindow* sheet = alert.window;
  sheet.initialFirstResponder = user.stringValue.length > 0 ? password : user;

  auto owed = owed_sheets(window).add([alert, completion] {
    NSWindow* shown = alert.window;
    if (NSWindow* parent = shown.sheetParent) [parent endSheet:shown returnCode:NSModalResponseAbort];
    completion(NSURLSessionAuthChallengeUseCredential, nil);
  });
  [alert beginSheetModalForWindow:window
                completionHandler:^(NSModalResponse response) {
                  owed_sheets(window).answer(owed, [&] {
                    NSURLCredential* credential =
                        response == NSAlertFirstButtonReturn
                            ? [NSURLCredential credentialWithUser:user.stringValue
                                                         password:password.stringValue
                                                      persistence:NSURLCredentialPersistenceForSession]
                            : nil;
                    completion(NSURLSessionAuthChallengeUseCredential, credential);
                  });
                }];
}

}  // namespace

void answer_challenge(NSURLAuthenticationChallenge* challenge, const std::optional<TrustedCertificate>& trusted,
                      const AuthenticationPolicy& policy, NSWindow* window, ChallengeCompletion completion) {
  NSURLProtectionSpace* space = challenge.protectionSpace;
  NSURLCredential* credential = nil;
  if (auto chain = trust_for_host(trusted, space, &credential); chain && *chain) {
    completion(NSURLSessionAuthChallengeUseCredential, credential);
    return;
  }
  const std::string origin = detail::challenge_origin(std_string(space.protocol), std_string(space.host), space.port);
  const bool may_ask = policy && policy(origin);
  switch (detail::challenge_answer(method_of(space.authenticationMethod), space.isProxy, may_ask)) {
    case detail::ChallengeAnswer::Default:
      completion(NSURLSessionAuthChallengePerformDefaultHandling, nil);
      return;
    case detail::ChallengeAnswer::WithoutCredentials:
      completion(NSURLSessionAuthChallengeUseCredential, nil);
      return;
    case detail::ChallengeAnswer::NextMethod:
      completion(NSURLSessionAuthChallengeRejectProtectionSpace, nil);
      return;
    case detail::ChallengeAnswer::AskUser:
      ask_for_password(challenge, origin, window, completion);
      return;
  }
}

}  // namespace shell::cocoa
