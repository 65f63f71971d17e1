// The command bridge's native end: a script message handler with reply, in a content world of its
// own (bridge/world.js), reached from the page through bridge/page.js. Each call is judged by the
// frame WebKit reports for it (its document's security origin and address), and answered once.

#import <WebKit/WebKit.h>

#include "arguments.hpp"
#include "bridge_scripts.hpp"
#include "cocoa_backend.hpp"
#include "engine_origin.hpp"
#include "shell/command.hpp"

using shell::cocoa::CocoaBackend;
using shell::cocoa::ns_string;
using shell::cocoa::std_string;

namespace {

constexpr const char* kHandlerName = "voomi";
constexpr const char* kWorldName = "voomi-command-bridge";

// A call's arguments: JSON text, or the bytes of a raw payload.
std::optional<decltype(shell::CommandCall::arguments)> arguments_of(NSDictionary* body) {
  id json = body[@"json"];
  if ([json isKindOfClass:[NSString class]]) {
    decltype(shell::CommandCall::arguments) read;
    std::visit([&](auto&& value) { read = std::move(value); }, shell::detail::read_json_arguments(std_string(json)));
    return read;
  }
  id bytes = body[@"bytes"];
  if (![bytes isKindOfClass:[NSArray class]]) return std::nullopt;
  std::vector<std::uint8_t> payload;
  for (id byte in static_cast<NSArray*>(bytes)) {
    if (![byte isKindOfClass:[NSNumber class]]) return std::nullopt;
    NSInteger value = [static_cast<NSNumber*>(byte) integerValue];
    if (value < 0 || value > 255) return std::nullopt;
    payload.push_back(static_cast<std::uint8_t>(value));
  }
  return payload;
}

shell::CallOrigin origin_of(WKFrameInfo* frame) { return shell::detail::call_origin(shell::cocoa::engine_origin(frame)); }

}  // namespace

shell::detail::EngineOrigin shell::cocoa::engine_origin(WKFrameInfo* frame) {
  WKSecurityOrigin* origin = frame.securityOrigin;
  shell::detail::EngineOrigin engine;
  engine.scheme = std_string(origin.protocol);
  engine.host = std_string(origin.host);
  engine.port = origin.port > 0 ? static_cast<std::uint32_t>(origin.port) : 0;
  engine.url = std_string(frame.request.URL.absoluteString);
  return engine;
}

@interface VoomiShellCommandBridge : NSObject <WKScriptMessageHandlerWithReply>
- (instancetype)initWithBackend:(CocoaBackend*)backend label:(const std::string&)label;
@end

@implementation VoomiShellCommandBridge {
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

- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id _Nullable reply, NSString* _Nullable errorMessage))replyHandler {
  (void)controller;
  // WebKit wants exactly one answer per message; the answer is always a value, so that the page
  // side gets the program's own error text and not an Error object made of it.
  auto answered = std::make_shared<bool>(false);
  auto answer = [replyHandler, answered](bool ok, const std::string& text) {
    if (*answered) return;
    *answered = true;
    replyHandler(@{@"ok" : @(ok), @"text" : ns_string(text)}, nil);
  };

  NSDictionary* body = [message.body isKindOfClass:[NSDictionary class]] ? message.body : nil;
  id name = body[@"name"];
  auto arguments = body ? arguments_of(body) : std::nullopt;
  if (![name isKindOfClass:[NSString class]] || !arguments) {
    answer(false, "malformed call");
    return;
  }

  shell::CommandCall call;
  call.name = std_string(name);
  call.name_is_text = shell::detail::is_well_formed_utf16(shell::cocoa::utf16_of(name));
  call.arguments = std::move(*arguments);
  call.window = _label;
  call.webview = _label;
  call.origin = origin_of(message.frameInfo);
  _backend->command(call, [&](shell::Reply reply) {
    if (reply)
      answer(true, reply->dump());
    else
      answer(false, reply.error());
  });
  answer(false, "the program did not answer");
}

@end

namespace shell::cocoa {

WKContentWorld* program_world() { return [WKContentWorld worldWithName:@(kWorldName)]; }

void install_command_bridge(CocoaBackend& backend, WKUserContentController* content, const std::string& label) {
  WKContentWorld* world = program_world();
  [content addUserScript:[[WKUserScript alloc] initWithSource:@(bridge::kPageSide)
                                                injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                             forMainFrameOnly:NO]];
  [content addUserScript:[[WKUserScript alloc] initWithSource:@(bridge::kWorldSide)
                                                injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                             forMainFrameOnly:NO
                                               inContentWorld:world]];
  [content addScriptMessageHandlerWithReply:[[VoomiShellCommandBridge alloc] initWithBackend:&backend label:label]
                               contentWorld:world
                                       name:@(kHandlerName)];
}

}  // namespace shell::cocoa
