#pragma once
// The resolved permission grant: which pages in which windows may call which commands. The shell
// checks every call from a page against it before the command handler sees the call.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// A remote page pattern: scheme, exact host, port ("" = the scheme's default only, "*" = any)
// and a path pattern ("/*" = any path). Query and fragment are never considered.
struct RemotePattern {
  std::string scheme;
  std::string host;
  std::string port;
  std::string path;
};

struct GrantEntry {
  // nullopt: the program's local origin; otherwise a remote page pattern.
  std::optional<RemotePattern> remote;
  std::vector<std::string> windows;   // glob patterns over window labels
  std::vector<std::string> webviews;  // glob patterns over web-view labels
};

struct Grant {
  std::map<std::string, std::vector<GrantEntry>> allow;  // command name -> entries
  std::map<std::string, std::vector<GrantEntry>> deny;
};

}  // namespace shell
