// Host parsing and serialisation.
#include "host.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "chars.hpp"
#include "encode_sets.hpp"

namespace url::detail {
namespace {

// ---- IPv4 ----

struct Ipv4Number {
  bool ok = false;
  std::uint64_t value = 0;  // saturates well above 2^32, which is all the callers need to tell
};

Ipv4Number parse_ipv4_number(std::string_view input) {
  if (input.empty()) return {};
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  Ipv4Number number{true, 0};
  for (char ch : input) {
    const int digit = hex_value(ch);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return {};
    if (number.value < (std::uint64_t{1} << 40)) number.value = number.value * radix + static_cast<unsigned>(digit);
  }
  return number;
}

// Whether the last label (ignoring one trailing dot) is a number, which makes the host an IPv4
// address or nothing.
bool ends_in_a_number(std::string_view domain) {
  if (domain.empty()) return false;
  if (domain.back() == '.') domain.remove_suffix(1);
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  if (last.empty()) return false;
  // A number is made of digits, hexadecimal digits and the x of "0x": most names end otherwise.
  const char end = last.back();
  if (hex_value(end) < 0 && end != 'x' && end != 'X') return false;
  if (is_all_digits(last)) return true;
  return parse_ipv4_number(last).ok;
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  std::array<std::string_view, 4> parts{};
  std::size_t count = 0;
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);  // one trailing dot is allowed
  for (std::size_t start = 0;;) {
    const std::size_t dot = input.find('.', start);
    if (count == parts.size()) return std::nullopt;
    parts[count++] = input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  std::array<std::uint64_t, 4> numbers{};
  for (std::size_t i = 0; i < count; ++i) {
    const Ipv4Number number = parse_ipv4_number(parts[i]);
    if (!number.ok) return std::nullopt;
    if (i + 1 < count && number.value > 255) return std::nullopt;
    numbers[i] = number.value;
  }
  const std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

void serialize_ipv4(std::uint32_t address, std::string& out) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    append_decimal(out, (address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
}

// ---- IPv6 ----

using Ipv6 = std::array<std::uint16_t, 8>;

std::optional<Ipv6> parse_ipv6(std::string_view input) {
  Ipv6 address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const std::size_t n = input.size();
  auto at = [&](std::size_t i) -> int { return i < n ? static_cast<unsigned char>(input[i]) : -1; };

  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && hex_value(at(p)) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // An embedded IPv4 address fills the last two pieces.
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!is_digit(at(p))) return std::nullopt;
        while (is_digit(at(p))) {
          const int number = at(p) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;  // no leading zeros
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

void serialize_ipv6(const Ipv6& address, std::string& out) {
  // Compress the first longest run of two or more zero pieces.
  std::size_t best_start = 8;
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  constexpr char hex[] = "0123456789abcdef";
  out.push_back('[');
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      out.append(i == 0 ? "::" : ":");
      i += best_length - 1;
      continue;
    }
    const unsigned piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(hex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
}

// ---- Domains and opaque hosts ----

void percent_decode(std::string_view input, std::string& out) {
  if (out.capacity() > 16 * 1024) {
    std::string().swap(out);  // do not keep what one unusually long host took
  } else {
    out.clear();
  }
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 && hex_value(input[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
}

// The bytes of a domain as lower_ascii_domain sees them: lower-cased, and whether each is
// forbidden in a domain or not ASCII.
namespace domain_bytes {
enum Found : unsigned { kForbidden = 1, kNonAscii = 2 };
struct Tables {
  std::array<char, 256> lower{};
  std::array<std::uint8_t, 256> found{};
};
constexpr Tables build() {
  Tables t;
  for (unsigned i = 0; i < 256; ++i) {
    const auto c = static_cast<unsigned char>(i);
    t.lower[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    if (c >= 0x80) {
      t.found[i] = kNonAscii;
    } else if (c <= 0x20 || c == 0x7F || c == '%' || is_forbidden_host_code_point(c)) {
      t.found[i] = kForbidden;
    }
  }
  return t;
}
inline constexpr Tables tables = build();

inline BlockMask forbidden(Block block) {
  return (block <= 0x20) | (block == 0x7F) | (block == '#') | (block == '%') | (block == '/') | (block == ':') |
         (block == '<') | (block == '>') | (block == '?') | (block == '@') | (block == '[') | (block == '\\') |
         (block == ']') | (block == '^') | (block == '|');
}
}  // namespace domain_bytes

// Writes an ASCII domain lower-cased to `to`; what it found (domain_bytes::Found): a byte that is
// forbidden in a domain, a byte that is not ASCII (whose output is then of no use). A long domain
// goes sixteen bytes at a time, its last bytes as a block that overlaps the one before (those
// bytes are written twice, the same both times); a short one byte by byte.
unsigned lower_ascii_domain(std::string_view domain, char* to) {
  const std::size_t n = domain.size();
  const char* const from = domain.data();
  if (n < 16) {
    unsigned found = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(from[i]);
      found |= domain_bytes::tables.found[c];
      to[i] = domain_bytes::tables.lower[c];
    }
    return found;
  }
  BlockMask forbidden{};
  BlockMask non_ascii{};
  auto lower = [&](std::size_t at) {
    const Block block = load_block(from + at);
    const BlockMask upper = (block >= 'A') & (block <= 'Z');
    const Block lowered = block | (std::bit_cast<Block>(upper) & 0x20);
    std::memcpy(to + at, &lowered, 16);
    forbidden |= domain_bytes::forbidden(block);
    non_ascii |= block >= 0x80;
  };
  for (std::size_t i = 0; i + 16 <= n; i += 16) lower(i);
  if (n % 16 != 0) lower(n - 16);
  return (first_selected(forbidden) != 16 ? domain_bytes::kForbidden : 0u) |
         (first_selected(non_ascii) != 16 ? domain_bytes::kNonAscii : 0u);
}

// A domain that is not ASCII, through UTS #46, appended to out.
std::optional<ErrorKind> parse_international_domain(std::string_view domain, std::string& out) {
  const std::size_t start = out.size();
  if (auto error = idna_to_ascii(domain, out)) {
    out.resize(start);
    return error;
  }
  const std::string_view result = std::string_view(out).substr(start);
  if (result.empty()) return ErrorKind::EmptyHost;
  if (lower_ascii_domain(result, out.data() + start) != 0) {  // (in place: it is lower case already)
    out.resize(start);
    return ErrorKind::InvalidDomainCharacter;
  }
  return std::nullopt;
}

// The domain parser: an ASCII domain is only lower-cased (browsers accept malformed xn-- labels
// there), anything else goes through UTS #46. `found` is what lower_ascii_domain found in it,
// which has written it to `to` (out's end) already.
std::optional<ErrorKind> parse_domain(std::string_view domain, unsigned found, std::string& out) {
  if (domain.empty()) return ErrorKind::EmptyHost;
  if (found == 0) return std::nullopt;
  out.resize(out.size() - domain.size());
  if ((found & domain_bytes::kNonAscii) == 0) return ErrorKind::InvalidDomainCharacter;
  return parse_international_domain(domain, out);
}

// Writes domain lower-cased to out's end; what lower_ascii_domain found.
unsigned append_lowered(std::string_view domain, std::string& out) {
  unsigned found = 0;
  append_written(out, domain.size(), [&](char* to) {
    found = lower_ascii_domain(domain, to);
    return to + domain.size();
  });
  return found;
}

thread_local std::string decoded;  // reused between calls so that host parsing rarely allocates

}  // namespace

Result<HostKind> parse_host(std::string_view input, bool opaque, std::string& out) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return Failure(ErrorKind::InvalidIpv6Address);
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return Failure(ErrorKind::InvalidIpv6Address);
    serialize_ipv6(*address, out);
    return HostKind::Ipv6;
  }
  if (opaque) {
    for (char ch : input) {
      if (is_forbidden_host_code_point(static_cast<unsigned char>(ch))) return Failure(ErrorKind::InvalidDomainCharacter);
    }
    append_percent_encoded(out, input, EncodeSet::C0Control);
    return input.empty() ? HostKind::Empty : HostKind::Opaque;
  }
  if (input.empty()) return Failure(ErrorKind::EmptyHost);

  const std::size_t start = out.size();
  // Most hosts are ASCII without percent-encoding: as such they are a domain as they are. ('%' is
  // forbidden in a domain, so the check finds it.)
  const unsigned found = append_lowered(input, out);
  if (found != 0) {
    out.resize(start);
    if ((found & domain_bytes::kForbidden) != 0 && input.find('%') != std::string_view::npos) {
      percent_decode(input, decoded);
      if (auto error = parse_domain(decoded, append_lowered(decoded, out), out)) return Failure(*error);
    } else if ((found & domain_bytes::kNonAscii) == 0) {
      return Failure(ErrorKind::InvalidDomainCharacter);
    } else if (auto error = parse_international_domain(input, out)) {
      return Failure(*error);
    }
  }
  const std::string_view ascii = std::string_view(out).substr(start);
  if (ends_in_a_number(ascii)) {
    const auto address = parse_ipv4(ascii);
    out.resize(start);
    if (!address) return Failure(ErrorKind::InvalidIpv4Address);
    serialize_ipv4(*address, out);
    return HostKind::Ipv4;
  }
  return HostKind::Domain;
}

}  // namespace url::detail
