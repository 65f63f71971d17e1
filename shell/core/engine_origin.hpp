#pragma once
// Where a page's call came from, from what the engine reports about the calling frame: its
// document's security origin and its address. Platform-free, so that the rule is tested everywhere.

#include <cstdint>
#include <string>

#include "shell/command_handler.hpp"

namespace shell::detail {

// The engine's view of the calling document. An opaque origin (a sandboxed frame, a data:
// document) has an empty scheme and host.
struct EngineOrigin {
  std::string scheme;  // lower case, no colon
  std::string host;
  std::uint32_t port = 0;  // 0: the scheme's default port
  std::string url;         // the frame's address
  bool current = true;     // the message came from the frame's current document, as WebKit attributes it
};

// The program's local origin is recognised by the security origin alone. A remote call keeps the
// frame's address only when that address belongs to the security origin; an opaque origin, or an
// address of another origin (a document that inherited its origin), keeps none, so that no grant
// entry can match it. The security origin goes with it, serialised ("null" when opaque), for
// admission to check again.
CallOrigin call_origin(const EngineOrigin& origin);

}  // namespace shell::detail
