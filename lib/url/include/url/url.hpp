// WHATWG URL parsing and serialisation.
//
// parse() turns text into a Url the way a browser would: same scheme, same host, same path, same
// serialisation. A Url is immutable; its parts are views into one href buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <version>

#if defined(__cpp_lib_expected)
#include <expected>
#else
#include <utility>
#endif

namespace url {

// Why parsing failed. message() gives the text the user sees.
enum class ErrorKind {
  EmptyHost,
  InvalidInternationalDomainName,
  InvalidPort,
  InvalidIpv4Address,
  InvalidIpv6Address,
  InvalidDomainCharacter,
  RelativeUrlWithoutBase,
  RelativeUrlWithCannotBeABaseBase,
  Overflow,
};

std::string_view message(ErrorKind kind) noexcept;

#if defined(__cpp_lib_expected)
template <class T>
using Result = std::expected<T, ErrorKind>;
using Failure = std::unexpected<ErrorKind>;
#else
// clang 14 with libstdc++ 12 (the fuzz build) has no std::expected; this stand-in offers the part of
// its interface that callers use, so the same code compiles there.
struct Failure {
  constexpr explicit Failure(ErrorKind kind) noexcept : kind_(kind) {}
  constexpr ErrorKind error() const noexcept { return kind_; }

 private:
  ErrorKind kind_;
};

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)), ok_(true) {}  // NOLINT: implicit like std::expected
  Result(Failure failure) : kind_(failure.error()) {}       // NOLINT
  bool has_value() const noexcept { return ok_; }
  explicit operator bool() const noexcept { return ok_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  ErrorKind error() const noexcept { return kind_; }

 private:
  std::optional<T> value_;
  ErrorKind kind_ = ErrorKind::Overflow;
  bool ok_ = false;
};
#endif

// What the host of a URL is, once parsed.
enum class HostKind : std::uint8_t { Null, Empty, Domain, Ipv4, Ipv6, Opaque };

namespace detail {
class Builder;
}

class Url {
 public:
  const std::string& href() const noexcept { return href_; }
  std::string origin() const;                      // "null" when the origin is opaque
  std::string protocol() const;                    // scheme + ":"
  std::string_view scheme() const noexcept;        // lower-cased, no colon
  std::string username() const;
  std::string password() const;
  std::string host() const;                        // hostname, then ":port" when there is a port
  std::string hostname() const;
  std::string port() const;                        // "" when there is no explicit port
  std::optional<std::uint16_t> port_number() const noexcept;
  std::optional<std::string> host_serialized() const;  // nullopt = no host; "" = empty host
  HostKind host_kind() const noexcept { return host_kind_; }
  std::string pathname() const;                    // an opaque path as written
  std::string search() const;                      // "" or "?query"
  std::string hash() const;                        // "" or "#fragment"
  std::optional<std::string> query() const;        // nullopt = no query; "" = empty query
  std::optional<std::string> fragment() const;     // the same for the fragment
  bool has_opaque_path() const noexcept { return opaque_path_; }
  bool is_special() const noexcept { return special_; }

  // The same parts as views into href(); valid while this Url lives.
  std::string_view username_view() const noexcept;
  std::string_view password_view() const noexcept;
  std::string_view hostname_view() const noexcept;
  std::string_view pathname_view() const noexcept;
  std::optional<std::string_view> query_view() const noexcept;
  std::optional<std::string_view> fragment_view() const noexcept;

  friend bool operator==(const Url& a, const Url& b) noexcept { return a.href_ == b.href_; }

 private:
  friend class detail::Builder;
  static constexpr std::uint32_t npos = 0xFFFFFFFFu;
  static constexpr std::uint32_t no_port = 0x10000u;

  // href = scheme ":" ["//" [username [":" password] "@"] host [":" port]] ["/."] path
  //        ["?" query] ["#" fragment]
  std::string href_;
  std::uint32_t scheme_end_ = 0;      // index of the ':' after the scheme
  std::uint32_t username_begin_ = 0;
  std::uint32_t username_end_ = 0;
  std::uint32_t password_begin_ = 0;
  std::uint32_t password_end_ = 0;
  std::uint32_t host_begin_ = 0;
  std::uint32_t host_end_ = 0;
  std::uint32_t path_begin_ = 0;
  std::uint32_t query_begin_ = npos;     // index of '?', or npos when there is no query
  std::uint32_t fragment_begin_ = npos;  // index of '#', or npos when there is no fragment
  std::uint32_t port_ = no_port;
  HostKind host_kind_ = HostKind::Null;
  bool special_ = false;
  bool opaque_path_ = false;
};

// Parses input, against base when given. The base must itself be a parsed URL.
Result<Url> parse(std::string_view input, const Url* base = nullptr);
// Parses base first; its failure is the result when it does not parse.
Result<Url> parse(std::string_view input, std::string_view base);

// The host parser for a special URL's host: the serialised host (a domain in ASCII, an IPv4
// address in dotted decimal or an IPv6 address in brackets), or why it is not a host.
Result<std::string> domain_to_ascii(std::string_view domain);

// The default port of a special scheme ("http" -> 80), if it has one.
std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept;

}  // namespace url
