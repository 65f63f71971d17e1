#include "engine_origin.hpp"

#include <string>

#include "shell/window.hpp"
#include "url/url.hpp"
#include "shell/command.hpp"

namespace shell::detail {

namespace {

bool address_belongs_to(const EngineOrigin& origin, const url::Url& address) {
  if (address.scheme() != origin.scheme || address.hostname() != origin.host) return false;
  auto port = address.port_number();
  return origin.port == 0 ? !port.has_value() : port.has_value() && *port == origin.port;
}

std::string serialised(const EngineOrigin& origin) {
  if (origin.scheme.empty() || origin.host.empty()) return "null";
  return origin.scheme + "://" + origin.host + (origin.port == 0 ? "" : ":" + std::to_string(origin.port));
}

}  // namespace

CallOrigin call_origin(const EngineOrigin& origin) {
  CallOrigin result;
  result.security_origin = serialised(origin);
  result.current = origin.current;
  if (origin.scheme.empty() || origin.host.empty()) return result;
  if (origin.scheme == kLocalScheme && origin.host == kLocalHost && origin.port == 0) {
    result.local = true;
    result.url = origin.url;
    return result;
  }
  auto address = url::parse(origin.url);
  if (address && address_belongs_to(origin, *address)) result.url = origin.url;
  return result;
}

}  // namespace shell::detail
