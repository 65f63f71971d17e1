// The host parser: domains, IPv4 and IPv6 addresses, opaque hosts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <url/url.hpp>

namespace url::detail {

// Parses input as the host of a URL and appends the host's serialisation to out. A non-special URL
// has an opaque host (opaque = true): kept as written, only percent-encoded. An empty input gives
// an empty opaque host; callers reject an empty special host before they get here.
Result<HostKind> parse_host(std::string_view input, bool opaque, std::string& out);

// Domain to ASCII through UTS #46 for a domain that is not ASCII, appended to out. Returns why it
// failed, if it did.
std::optional<ErrorKind> idna_to_ascii(std::string_view utf8_domain, std::string& out);

// A label's Punycode (RFC 3492) without the "xn--" prefix; nothing when it overflows.
std::optional<std::string> punycode_encode(std::u32string_view label);

}  // namespace url::detail
