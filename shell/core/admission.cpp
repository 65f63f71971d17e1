#include "admission.hpp"

#include <algorithm>

#include "glob/glob.hpp"
#include "shell/window.hpp"
#include "url/url.hpp"
#include "shell/command.hpp"

namespace shell::detail {

namespace {

bool any_matches(const std::vector<std::string>& patterns, const std::string& text) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return glob::matches(pattern, text); });
}

// Scheme, exact host and port must match, and the path its pattern; query and fragment play no
// part. A pattern without a port admits the scheme's default port only (the parser drops an
// explicit default port, so "https://host:443/" has none). The address must lie in the
// document's own security origin: a sandboxed document (opaque origin) or one whose origin is
// not its address's (about:blank, srcdoc, blob:) matches nothing.
bool remote_matches(const RemotePattern& pattern, const CallOrigin& origin) {
  auto parsed = url::parse(origin.url);
  if (!parsed) return false;
  if (parsed->origin() != origin.security_origin) return false;
  if (parsed->scheme() != pattern.scheme || parsed->hostname() != pattern.host) return false;
  if (pattern.port.empty() ? parsed->port_number().has_value() : pattern.port != "*" && parsed->port() != pattern.port)
    return false;
  return glob::matches(pattern.path, parsed->pathname());
}

bool entry_matches(const GrantEntry& entry, const CommandCall& call) {
  if (!any_matches(entry.windows, call.window) && !any_matches(entry.webviews, call.webview)) return false;
  if (!entry.remote) return call.origin.local && call.origin.security_origin == local_security_origin();
  return !call.origin.local && remote_matches(*entry.remote, call.origin);
}

bool table_matches(const std::map<std::string, std::vector<GrantEntry>>& table, const CommandCall& call) {
  auto it = table.find(call.name);
  if (it == table.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const GrantEntry& entry) { return entry_matches(entry, call); });
}

}  // namespace

std::string local_security_origin() { return std::string(kLocalScheme) + "://" + std::string(kLocalHost); }

std::string local_address(std::string_view key) { return local_security_origin() + "/" + std::string(key); }

CallOrigin call_origin(std::string url, std::string security_origin, bool current) {
  CallOrigin origin;
  origin.local = url.starts_with(local_security_origin() + "/") && security_origin == local_security_origin();
  origin.url = std::move(url);
  origin.security_origin = std::move(security_origin);
  origin.current = current;
  return origin;
}

bool admitted(const Grant& grant, const CommandCall& call) {
  // A document that has gone, or an opaque origin, speaks for no page the grant names.
  if (!call.name_is_text || !call.origin.current) return false;
  if (call.origin.security_origin.empty() || call.origin.security_origin == "null") return false;
  if (table_matches(grant.deny, call)) return false;
  return table_matches(grant.allow, call);
}

}  // namespace shell::detail
