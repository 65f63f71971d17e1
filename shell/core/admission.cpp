#include "admission.hpp"

#include <algorithm>

#include "glob/glob.hpp"
#include "url/url.hpp"

namespace shell::detail {

namespace {

bool any_matches(const std::vector<std::string>& patterns, const std::string& text) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return glob::matches(pattern, text); });
}

// Scheme, exact host and port must match, and the path its pattern; query and fragment play no
// part. A pattern without a port admits the scheme's default port only (the parser drops an
// explicit default port, so "https://host:443/" has none).
bool remote_matches(const RemotePattern& pattern, const std::string& address) {
  auto parsed = url::parse(address);
  if (!parsed) return false;
  if (parsed->scheme() != pattern.scheme || parsed->hostname() != pattern.host) return false;
  if (pattern.port.empty() ? parsed->port_number().has_value() : pattern.port != "*" && parsed->port() != pattern.port)
    return false;
  return glob::matches(pattern.path, parsed->pathname());
}

bool entry_matches(const GrantEntry& entry, const CommandCall& call) {
  if (!any_matches(entry.windows, call.window) && !any_matches(entry.webviews, call.webview)) return false;
  if (!entry.remote) return call.origin.local;
  return !call.origin.local && remote_matches(*entry.remote, call.origin.url);
}

bool table_matches(const std::map<std::string, std::vector<GrantEntry>>& table, const CommandCall& call) {
  auto it = table.find(call.name);
  if (it == table.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const GrantEntry& entry) { return entry_matches(entry, call); });
}

}  // namespace

bool admitted(const Grant& grant, const CommandCall& call) {
  if (table_matches(grant.deny, call)) return false;
  return table_matches(grant.allow, call);
}

}  // namespace shell::detail
