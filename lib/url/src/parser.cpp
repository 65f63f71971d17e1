// The basic URL parser: a state machine over the input's bytes with the states of WHATWG URL
// parsing, which fills the parts of a URL and then writes them into one href buffer.
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include <url/url.hpp>

#include "chars.hpp"
#include "encode_sets.hpp"
#include "host.hpp"

namespace url {
namespace detail {
namespace {

constexpr int eof = -1;
constexpr std::uint32_t no_port = 0x10000u;
constexpr std::size_t kept_capacity = 16 * 1024;

// The parts of the URL under construction. One set per thread is reused from parse to parse, so a
// parse allocates little beyond its result.
struct Parts {
  std::string input;  // the input without tabs and newlines, when it had any
  // The scheme, lower-cased: a view into the input when it is written in lower case (as nearly
  // every scheme is), into the base's href, or into scheme_lowered.
  std::string_view scheme;
  std::string scheme_lowered;
  std::string username;
  std::string password;
  std::string host;
  std::string path;  // "/seg/seg" as serialised; an opaque path as written
  // Or, while path is empty, the path as the input has it, when it is serialised as it is (copied
  // once, into the href).
  std::string_view path_input;
  std::string query;     // a query taken from the base; or
  std::string fragment;  // the same for the fragment
  // The query and fragment as the input has them, encoded straight into the href when it is
  // written (a long query or fragment is copied once).
  std::string_view query_input;
  std::string_view fragment_input;
  EncodeSet query_set = EncodeSet::Query;
  HostKind host_kind = HostKind::Null;
  std::uint32_t port = no_port;
  std::optional<std::uint16_t> default_port;
  bool special = false;
  bool file = false;
  bool opaque_path = false;
  bool has_query = false;
  bool has_fragment = false;

  // Keeps the buffers of ordinary addresses; gives back what an unusually long one took.
  static void empty(std::string& part) {
    if (part.capacity() > kept_capacity) {
      std::string().swap(part);
    } else {
      part.clear();
    }
  }

  void reset() {
    // (Written out part by part: this runs once per parse.)
    empty(input);
    empty(scheme_lowered);
    empty(username);
    empty(password);
    empty(host);
    empty(path);
    empty(query);
    empty(fragment);
    scheme = {};
    path_input = {};
    host_kind = HostKind::Null;
    port = no_port;
    default_port.reset();
    special = false;
    file = false;
    opaque_path = false;
    has_query = false;
    has_fragment = false;
    query_input = {};
    fragment_input = {};
  }

  // Sets the scheme (lower case already) and what follows from it.
  void set_scheme(std::string_view lowered) {
    scheme = lowered;
    default_port = url::default_port(scheme);
    file = !default_port && scheme == "file";
    special = default_port.has_value() || file;
  }

  bool is_file() const { return file; }

  // Looks back over the last segment only, so that a run of ".." stays linear.
  bool path_has_one_segment() const { return !path.empty() && path.rfind('/') == 0; }

  void shorten_path() {
    if (is_file() && path_has_one_segment() && is_normalized_windows_drive_letter(std::string_view(path).substr(1))) {
      return;  // a drive letter stays: file:///C:/.. is file:///C:/
    }
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.resize(slash);
  }

  void set_empty_query() {
    query.clear();
    query_input = {};
    has_query = true;
  }
  void set_empty_fragment() {
    fragment.clear();
    fragment_input = {};
    has_fragment = true;
  }
  void clear_query() {
    query.clear();
    query_input = {};
    has_query = false;
  }
};

// Out of line, so that a parse finds its thread's parts once: where the library is compiled into a
// shared object, the compiler would otherwise look the thread-local object up again (a call to
// __tls_get_addr) at nearly every use of it.
[[gnu::noinline]] Parts& scratch() {
  thread_local Parts parts;
  return parts;
}

// The UTF-8 sequence that starts with the non-ASCII byte s[i]: its length when well-formed, else
// the length of its maximal ill-formed prefix (at least 1), which stands for one U+FFFD.
struct Utf8Sequence {
  std::size_t length;
  bool well_formed;
};

Utf8Sequence utf8_sequence(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t need = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) lower = 0xA0;  // no overlong forms
    if (b == 0xED) upper = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lower = 0x90;
    if (b == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false};
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return {k, false};
    const auto next = static_cast<unsigned char>(s[i + k]);
    if (next < lower || next > upper) return {k, false};
    lower = 0x80;
    upper = 0xBF;
  }
  return {need + 1, true};
}

// Whether eight bytes are all ASCII and none is below 0x0E (so none is a tab or newline).
bool plain_ascii_word(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  constexpr std::uint64_t high_bits = 0x8080808080808080ull;
  constexpr std::uint64_t below_0e = 0x0E0E0E0E0E0E0E0Eull;
  return (word & high_bits) == 0 && ((word - below_0e) & ~word & high_bits) == 0;
}

// Whether sixteen bytes are all ASCII and none is a tab or newline.
[[gnu::always_inline]] inline bool plain_ascii_block(const char* bytes) {
  const Block block = load_block(bytes);
  return first_selected((block >= 0x80) | (block == '\t') | (block == '\n') | (block == '\r')) == 16;
}

// Whether the input can be parsed as it is: well-formed UTF-8 without tabs or newlines. Every
// input passes through here, so plain ASCII goes sixteen or eight bytes at a time, and the last
// few bytes as a block that overlaps the one before.
bool is_clean(std::string_view s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  if (n >= 16) {
    while (i + 16 <= n && plain_ascii_block(s.data() + i)) i += 16;
    if (i + 16 > n && plain_ascii_block(s.data() + n - 16)) return true;
  } else if (n >= 8) {
    if (plain_ascii_word(s.data()) && plain_ascii_word(s.data() + n - 8)) return true;
  }
  while (i < n) {
    if (i + 16 <= n && plain_ascii_block(s.data() + i)) {
      i += 16;
      continue;
    }
    if (i + 8 <= n && plain_ascii_word(s.data() + i)) {
      i += 8;
      continue;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b == '\t' || b == '\n' || b == '\r') return false;
      ++i;
      continue;
    }
    const Utf8Sequence sequence = utf8_sequence(s, i);
    if (!sequence.well_formed) return false;
    i += sequence.length;
  }
  return true;
}

// Appends s to out with tabs and newlines removed and each ill-formed UTF-8 sequence replaced by
// U+FFFD, as a browser sees text that reaches it as bytes.
void append_clean(std::string_view s, std::string& out) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b != '\t' && b != '\n' && b != '\r') out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const Utf8Sequence sequence = utf8_sequence(s, i);
    out.append(sequence.well_formed ? s.substr(i, sequence.length) : std::string_view("\xEF\xBF\xBD"));
    i += sequence.length;
  }
}

// Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go.
std::string_view clean_input(std::string_view raw, std::string& storage) {
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
  if (is_clean(raw)) return raw;
  storage.reserve(raw.size());
  append_clean(raw, storage);
  return storage;
}

bool is_single_dot(std::string_view s) {
  return s == "." || (s.size() == 3 && s[0] == '%' && s[1] == '2' && (s[2] == 'e' || s[2] == 'E'));
}

bool is_double_dot(std::string_view s) {
  auto dot_at = [&](std::size_t& i) {
    if (i < s.size() && s[i] == '.') {
      ++i;
      return true;
    }
    if (i + 2 < s.size() && s[i] == '%' && s[i + 1] == '2' && (s[i + 2] == 'e' || s[i + 2] == 'E')) {
      i += 3;
      return true;
    }
    return false;
  };
  if (s.size() != 2 && s.size() != 4 && s.size() != 6) return false;
  std::size_t i = 0;
  return dot_at(i) && dot_at(i) && i == s.size();
}

enum class State : std::uint8_t {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
  Done,
};

}  // namespace

// The bytes of a scheme after its first: lower-case ASCII letters, digits, '+', '-' and '.', and
// upper-case letters, which are lowered.
namespace scheme_bytes {
enum Kind : std::uint8_t { kOther = 0, kLower = 1, kUpper = 2 };
constexpr std::array<std::uint8_t, 256> build() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    const int c = static_cast<int>(i);
    if (c >= 'A' && c <= 'Z') {
      table[i] = kUpper;
    } else if (is_alnum(c) || c == '+' || c == '-' || c == '.') {
      table[i] = kLower;
    }
  }
  return table;
}
inline constexpr std::array<std::uint8_t, 256> table = build();
}  // namespace scheme_bytes

// What each byte does in a path segment: copied, percent-encoded, or the segment's end ('/', '?',
// '#', and '\\' in special URLs).
namespace path_bytes {
enum Kind : std::uint8_t { kCopy, kEncode, kEnd };
constexpr std::array<Kind, 256> build(bool special) {
  std::array<Kind, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    const auto c = static_cast<unsigned char>(i);
    table[i] = in_set(c, EncodeSet::Path) ? kEncode : kCopy;
    if (c == '/' || c == '?' || c == '#' || (special && c == '\\')) table[i] = kEnd;
  }
  return table;
}
inline constexpr std::array<Kind, 256> special = build(true);
inline constexpr std::array<Kind, 256> other = build(false);

// The bytes of a block that are not simply copied.
inline BlockMask specials(Block block, bool special_url) {
  BlockMask mask = (block < 0x21) | (block > 0x7E) | (block == '"') | (block == '#') | (block == '<') |
                   (block == '>') | (block == '?') | (block == '^') | (block == '`') | (block == '{') |
                   (block == '}') | (block == '/');
  if (special_url) mask |= block == '\\';
  return mask;
}
}  // namespace path_bytes

// One parse: the input, the position in it, the state, and the parts being filled. Each state is
// a method that reads from the position, fills parts, and names the next state and position.
class Machine {
 public:
  Machine(std::string_view input, const Url* base, Parts& parts) : s_(input), n_(input.size()), base_(base), u_(parts) {}

  // Runs to the end of the input; returns why it failed, if it did.
  std::optional<ErrorKind> run();

 private:
  int at(std::size_t i) const { return i < n_ ? static_cast<unsigned char>(s_[i]) : eof; }
  int c() const { return at(p_); }
  bool base_is_file() const { return base_ != nullptr && base_->scheme() == "file"; }
  // '/' always ends a path segment or a host; '\' does too in special URLs.
  bool is_slash(int ch) const { return ch == '/' || (u_.special && ch == '\\'); }
  bool ends_authority(int ch) const { return ch == eof || is_slash(ch) || ch == '?' || ch == '#'; }

  void fail(ErrorKind kind) {
    error_ = kind;
    state_ = State::Done;
  }
  void go(State next, std::size_t position) {
    state_ = next;
    p_ = position;
  }
  // Starts an empty query or fragment after the '?' or '#' at position.
  void start_query(std::size_t position) {
    u_.set_empty_query();
    go(State::Query, position + 1);
  }
  void start_fragment(std::size_t position) {
    u_.set_empty_fragment();
    go(State::Fragment, position + 1);
  }
  void copy_base_authority();
  void copy_base_query();

  void scheme_start();
  void scheme();
  void no_scheme();
  void special_relative_or_authority();
  void path_or_authority();
  void relative();
  void relative_slash();
  void special_authority_slashes();
  void special_authority_ignore_slashes();
  void authority();
  void host();
  void port();
  void file();
  void file_slash();
  void file_host();
  void path_start();
  void path();
  void file_path();
  void opaque_path();
  void query();
  void fragment();

  std::string_view s_;
  std::size_t n_;
  std::size_t p_ = 0;
  const Url* base_;
  Parts& u_;
  State state_ = State::SchemeStart;
  std::size_t authority_end_ = 0;  // where the authority that authority() read ends
  std::optional<ErrorKind> error_;
};

std::optional<ErrorKind> Machine::run() {
  while (state_ != State::Done) {
    switch (state_) {
      case State::SchemeStart: scheme_start(); break;
      case State::Scheme: scheme(); break;
      case State::NoScheme: no_scheme(); break;
      case State::SpecialRelativeOrAuthority: special_relative_or_authority(); break;
      case State::PathOrAuthority: path_or_authority(); break;
      case State::Relative: relative(); break;
      case State::RelativeSlash: relative_slash(); break;
      case State::SpecialAuthoritySlashes: special_authority_slashes(); break;
      case State::SpecialAuthorityIgnoreSlashes: special_authority_ignore_slashes(); break;
      case State::Authority: authority(); break;
      case State::Host: host(); break;
      case State::Port: port(); break;
      case State::File: file(); break;
      case State::FileSlash: file_slash(); break;
      case State::FileHost: file_host(); break;
      case State::PathStart: path_start(); break;
      case State::Path: path(); break;
      case State::OpaquePath: opaque_path(); break;
      case State::Query: query(); break;
      case State::Fragment: fragment(); break;
      case State::Done: break;
    }
  }
  return error_;
}

void Machine::copy_base_authority() {
  u_.username.assign(base_->username_view());
  u_.password.assign(base_->password_view());
  u_.host.assign(base_->hostname_view());
  u_.host_kind = base_->host_kind();
  const auto base_port = base_->port_number();
  u_.port = base_port ? *base_port : no_port;
}

void Machine::copy_base_query() {
  if (const auto base_query = base_->query_view()) {
    u_.query.assign(*base_query);
    u_.has_query = true;
  }
}

void Machine::scheme_start() {
  if (is_alpha(c())) {
    go(State::Scheme, p_);
  } else {
    go(State::NoScheme, 0);
  }
}

void Machine::scheme() {
  std::size_t q = p_;
  unsigned seen = 0;
  for (; q < n_; ++q) {
    const unsigned kind = scheme_bytes::table[static_cast<unsigned char>(s_[q])];
    if (kind == scheme_bytes::kOther) break;
    seen |= kind;
  }
  const bool has_upper = (seen & scheme_bytes::kUpper) != 0;
  if (at(q) != ':') {
    go(State::NoScheme, 0);  // not a scheme after all: start again without one
    return;
  }
  if (has_upper) {
    u_.scheme_lowered.assign(s_.substr(0, q));
    for (char& ch : u_.scheme_lowered) ch = to_lower(ch);
    u_.set_scheme(u_.scheme_lowered);
  } else {
    u_.set_scheme(s_.substr(0, q));
  }
  p_ = q + 1;
  if (u_.is_file()) {
    go(State::File, p_);
  } else if (u_.special && base_ != nullptr && base_->scheme() == u_.scheme) {
    go(State::SpecialRelativeOrAuthority, p_);
  } else if (u_.special) {
    go(State::SpecialAuthoritySlashes, p_);
  } else if (c() == '/') {
    go(State::PathOrAuthority, p_ + 1);
  } else {
    u_.opaque_path = true;
    go(State::OpaquePath, p_);
  }
}

void Machine::no_scheme() {
  if (base_ == nullptr) return fail(ErrorKind::RelativeUrlWithoutBase);
  if (base_->has_opaque_path()) {
    // Against an opaque base only a fragment resolves: mailto:x?y plus "#z".
    if (c() != '#') return fail(ErrorKind::RelativeUrlWithCannotBeABaseBase);
    u_.set_scheme(base_->scheme());
    u_.path.assign(base_->pathname_view());
    u_.opaque_path = true;
    copy_base_query();
    start_fragment(p_);
  } else if (!base_is_file()) {
    go(State::Relative, p_);
  } else {
    go(State::File, p_);
  }
}

void Machine::special_relative_or_authority() {
  if (c() == '/' && at(p_ + 1) == '/') {
    go(State::SpecialAuthorityIgnoreSlashes, p_ + 2);
  } else {
    go(State::Relative, p_);
  }
}

void Machine::path_or_authority() {
  if (c() == '/') {
    go(State::Authority, p_ + 1);
  } else {
    go(State::Path, p_);
  }
}

void Machine::relative() {
  u_.set_scheme(base_->scheme());
  if (is_slash(c())) return go(State::RelativeSlash, p_ + 1);
  copy_base_authority();
  u_.path.assign(base_->pathname_view());
  copy_base_query();
  if (c() == '?') {
    start_query(p_);
  } else if (c() == '#') {
    start_fragment(p_);
  } else if (c() != eof) {
    u_.clear_query();
    u_.shorten_path();
    go(State::Path, p_);
  } else {
    go(State::Done, p_);
  }
}

void Machine::relative_slash() {
  if (u_.special && (c() == '/' || c() == '\\')) {
    go(State::SpecialAuthorityIgnoreSlashes, p_ + 1);
  } else if (c() == '/') {
    go(State::Authority, p_ + 1);
  } else {
    copy_base_authority();
    go(State::Path, p_);
  }
}

void Machine::special_authority_slashes() {
  go(State::SpecialAuthorityIgnoreSlashes, (c() == '/' && at(p_ + 1) == '/') ? p_ + 2 : p_);
}

void Machine::special_authority_ignore_slashes() {
  std::size_t q = p_;
  while (at(q) == '/' || at(q) == '\\') ++q;
  go(State::Authority, q);
}

void Machine::authority() {
  // Credentials run up to the last '@' before the host ends; their first ':' splits the username
  // from the password, and any other '@' or ':' in them is percent-encoded.
  const std::size_t end = find_first_of_bytes(s_.data(), p_, n_, '/', '?', '#', u_.special ? '\\' : '/');
  const std::size_t last_at = find_last_byte(s_.data(), p_, end, '@');
  authority_end_ = end;
  if (last_at != end) {
    const std::size_t at_sign = last_at - p_;
    const std::size_t split = p_ + at_sign;
    if (split + 1 == end) return fail(ErrorKind::EmptyHost);
    const std::string_view userinfo = s_.substr(p_, at_sign);
    const std::size_t colon = userinfo.find(':');
    append_percent_encoded(u_.username, userinfo.substr(0, colon), EncodeSet::Userinfo);
    if (colon != std::string_view::npos) {
      append_percent_encoded(u_.password, userinfo.substr(colon + 1), EncodeSet::Userinfo);
    }
    p_ = split + 1;
  }
  go(State::Host, p_);
}

void Machine::host() {
  // The host ends at the authority's end or at a ':' outside brackets, where the port starts.
  std::size_t q = find_first_of_bytes(s_.data(), p_, authority_end_, ':', '[', ':', '[');
  if (q < authority_end_ && s_[q] == '[') {
    q = p_;
    bool inside_brackets = false;
    while (q < authority_end_ && !(s_[q] == ':' && !inside_brackets)) {
      if (s_[q] == '[') inside_brackets = true;
      if (s_[q] == ']') inside_brackets = false;
      ++q;
    }
  }
  const bool port_follows = q < authority_end_;
  const std::string_view buffer = s_.substr(p_, q - p_);
  if (buffer.empty() && (port_follows || u_.special)) return fail(ErrorKind::EmptyHost);
  const auto kind = parse_host(buffer, !u_.special, u_.host);
  if (!kind) return fail(kind.error());
  u_.host_kind = *kind;
  if (port_follows) {
    go(State::Port, q + 1);
  } else {
    go(State::PathStart, q);
  }
}

void Machine::port() {
  std::size_t q = p_;
  std::uint32_t value = 0;
  while (q < n_ && is_digit(s_[q])) {
    if (value <= 0xFFFF) value = value * 10 + static_cast<std::uint32_t>(s_[q] - '0');  // stops past the range
    ++q;
  }
  if (!ends_authority(at(q))) return fail(ErrorKind::InvalidPort);
  if (q > p_) {
    if (value > 0xFFFF) return fail(ErrorKind::InvalidPort);
    u_.port = (u_.default_port && *u_.default_port == value) ? no_port : value;
  }
  go(State::PathStart, q);
}

void Machine::file() {
  u_.set_scheme("file");
  u_.host.clear();
  u_.host_kind = HostKind::Empty;
  if (c() == '/' || c() == '\\') return go(State::FileSlash, p_ + 1);
  if (!base_is_file()) return go(State::Path, p_);
  u_.host.assign(base_->hostname_view());
  u_.host_kind = base_->host_kind();
  u_.path.assign(base_->pathname_view());
  copy_base_query();
  if (c() == '?') {
    start_query(p_);
  } else if (c() == '#') {
    start_fragment(p_);
  } else if (c() != eof) {
    u_.clear_query();
    if (!starts_with_windows_drive_letter(s_.substr(p_))) {
      u_.shorten_path();
    } else {
      u_.path.clear();  // a drive letter starts the path over
    }
    go(State::Path, p_);
  } else {
    go(State::Done, p_);
  }
}

void Machine::file_slash() {
  if (c() == '/' || c() == '\\') return go(State::FileHost, p_ + 1);
  if (base_is_file()) {
    // "/x" against file:///C:/dir/ keeps the base's drive: file:///C:/x.
    u_.host.assign(base_->hostname_view());
    u_.host_kind = base_->host_kind();
    const std::string_view base_path = base_->pathname_view();
    if (!starts_with_windows_drive_letter(s_.substr(p_)) && base_path.size() >= 3 &&
        is_normalized_windows_drive_letter(base_path.substr(1, 2)) && (base_path.size() == 3 || base_path[3] == '/')) {
      u_.path.assign(base_path.substr(0, 3));
    }
  }
  go(State::Path, p_);
}

void Machine::file_host() {
  std::size_t q = p_;
  while (q < n_ && s_[q] != '/' && s_[q] != '\\' && s_[q] != '?' && s_[q] != '#') ++q;
  const std::string_view buffer = s_.substr(p_, q - p_);
  if (is_windows_drive_letter(buffer)) return go(State::Path, p_);  // file://C:/ is a path: read it again as one
  u_.host.clear();
  u_.host_kind = HostKind::Empty;
  if (!buffer.empty()) {
    const auto kind = parse_host(buffer, false, u_.host);
    if (!kind) return fail(kind.error());
    u_.host_kind = *kind;
    if (u_.host == "localhost") {
      u_.host.clear();
      u_.host_kind = HostKind::Empty;
    }
  }
  go(State::PathStart, q);
}

void Machine::path_start() {
  if (u_.special) {
    go(State::Path, (c() == '/' || c() == '\\') ? p_ + 1 : p_);
  } else if (c() == '?') {
    start_query(p_);
  } else if (c() == '#') {
    start_fragment(p_);
  } else if (c() != eof) {
    go(State::Path, c() == '/' ? p_ + 1 : p_);
  } else {
    go(State::Done, p_);
  }
}

void Machine::path() {
  // The rest of the path in one pass, bytes copied in runs. A segment costs nothing more unless it
  // is "." or ".." (read off the input: no byte of those is ever encoded), which is undone, or the
  // path must be written differently there ('\\' in special URLs, the end). File paths also keep
  // their drive letters, which their own loop looks after.
  if (u_.is_file()) return file_path();
  std::string& path = u_.path;
  const auto& bytes = u_.special ? path_bytes::special : path_bytes::other;
  std::size_t run = p_;      // the input bytes read but not yet copied start here
  std::size_t segment = p_;  // the segment being read starts here in the input
  if (path.empty() && p_ > 0 && s_[p_ - 1] == '/') {
    --run;  // the path's first slash is the input's
  } else {
    path.reserve(path.size() + (n_ - p_) + 1);
    path.push_back('/');
  }
  // Appends the input's bytes [run, to) to the path.
  auto copy = [&](std::size_t to) {
    if (path.empty()) path.reserve(n_ - run + 1);
    path.append(s_.data() + run, to - run);
  };
  // The bytes that are not simply copied, found sixteen at a time: the bits of one block's, taken
  // in order, then the next block's (the input's last bytes as a block that overlaps the one
  // before; the input's end reads as a '/', which the byte's own test below then sees as the end).
  std::size_t next_block = p_;  // where the block to read next starts
  std::size_t block = 0;        // where the block of `pending` starts
  std::uint32_t pending = 0;
  auto next_special = [&]() -> std::size_t {
    while (pending == 0) {
      if (next_block >= n_) return n_;
      if (next_block + 16 <= n_) {
        block = next_block;
        pending = selected_bits(path_bytes::specials(load_block(s_.data() + block), u_.special));
        next_block += 16;
      } else {
        block = n_ >= 16 ? n_ - 16 : 0;
        const Block last = n_ >= 16 ? load_block(s_.data() + block) : load_partial_block(s_.data(), n_, 'a');
        pending = selected_bits(path_bytes::specials(last, u_.special)) & (~std::uint32_t{0} << (next_block - block));
        next_block = n_;
      }
    }
    const std::size_t at = block + static_cast<std::size_t>(__builtin_ctz(pending));
    pending &= pending - 1;
    return at;
  };
  for (;;) {
    const std::size_t q = next_special();
    const auto kind = q < n_ ? bytes[static_cast<unsigned char>(s_[q])] : path_bytes::kEnd;
    if (kind == path_bytes::kCopy) continue;
    if (kind == path_bytes::kEncode) {
      copy(q);
      append_percent_encoded_byte(path, static_cast<unsigned char>(s_[q]));
      run = q + 1;
      continue;
    }
    const int after = at(q);
    const std::size_t length = q - segment;
    const bool may_be_dots = length != 0 && length <= 6 && (s_[segment] == '.' || s_[segment] == '%');
    const std::string_view read = s_.substr(segment, length);
    const bool double_dot = may_be_dots && is_double_dot(read);
    const bool single_dot = may_be_dots && !double_dot && is_single_dot(read);
    if (after == '/' && !double_dot && !single_dot) {  // an ordinary segment: its slash goes with the run
      segment = q + 1;
      continue;
    }
    const bool slash = is_slash(after);
    if (double_dot || single_dot) {
      // The path up to the segment's own slash, which goes too.
      if (segment > run)
        copy(segment - 1);
      else
        path.pop_back();
      if (double_dot) {  // (no drive letters to keep outside file paths)
        if (const auto last = path.rfind('/'); last != std::string::npos) path.resize(last);
      }
      if (!slash) path.push_back('/');  // "/a/.." is "/", not ""
    } else if (!slash && path.empty()) {
      u_.path_input = s_.substr(run, q - run);  // nothing changed: the input is the path
    } else {
      copy(q);
    }
    run = q + 1;
    if (!slash) {
      if (after == '?') {
        start_query(q);
      } else if (after == '#') {
        start_fragment(q);
      } else {
        go(State::Done, q);
      }
      return;
    }
    path.push_back('/');
    segment = q + 1;
  }
}

void Machine::file_path() {
  // One segment at a time: encode it onto the path, then undo it if it was "." or "..", or write a
  // first segment "C|" as the drive letter "C:".
  std::string& path = u_.path;
  std::size_t p = p_;
  while (true) {
    std::size_t q = p;
    while (q < n_ && !is_slash(s_[q]) && s_[q] != '?' && s_[q] != '#') ++q;
    const int after = at(q);
    const bool slash = is_slash(after);
    const std::size_t segment_start = path.size();
    const bool path_was_empty = path.empty();
    path.push_back('/');
    append_percent_encoded(path, s_.substr(p, q - p), EncodeSet::Path);
    const std::string_view segment = std::string_view(path).substr(segment_start + 1);
    if (is_double_dot(segment)) {
      path.resize(segment_start);
      u_.shorten_path();
      if (!slash) path.push_back('/');
    } else if (is_single_dot(segment)) {
      path.resize(segment_start);
      if (!slash) path.push_back('/');
    } else if (path_was_empty && is_windows_drive_letter(segment)) {
      path[segment_start + 2] = ':';  // file:///C|/ is file:///C:/
    }
    if (!slash) {
      if (after == '?') {
        start_query(q);
      } else if (after == '#') {
        start_fragment(q);
      } else {
        go(State::Done, q);
      }
      return;
    }
    p = q + 1;
  }
}

void Machine::opaque_path() {
  std::size_t q = p_;
  std::size_t run = p_;  // start of the bytes not yet copied
  while (q < n_ && s_[q] != '?' && s_[q] != '#') {
    const auto ch = static_cast<unsigned char>(s_[q]);
    if (ch == ' ') {
      // A space right before the query or fragment is encoded, so that it survives a round trip
      // (trailing spaces are trimmed from the input).
      const int next = at(q + 1);
      if (next == '?' || next == '#') {
        u_.path.append(s_.substr(run, q - run));
        u_.path.append("%20");
        run = q + 1;
      }
    } else if (in_set(ch, EncodeSet::C0Control)) {
      u_.path.append(s_.substr(run, q - run));
      append_percent_encoded_byte(u_.path, ch);
      run = q + 1;
    }
    ++q;
  }
  u_.path.append(s_.substr(run, q - run));
  if (at(q) == '?') {
    start_query(q);
  } else if (at(q) == '#') {
    start_fragment(q);
  } else {
    go(State::Done, q);
  }
}

void Machine::query() {
  const std::size_t hash = s_.find('#', p_);
  const std::size_t q = hash == std::string_view::npos ? n_ : hash;
  u_.query_input = s_.substr(p_, q - p_);
  u_.query_set = u_.special ? EncodeSet::SpecialQuery : EncodeSet::Query;
  if (q < n_) {
    start_fragment(q);
  } else {
    go(State::Done, q);
  }
}

void Machine::fragment() {
  u_.fragment_input = s_.substr(p_);
  go(State::Done, n_);
}

// Copies n bytes; the few bytes of most parts of an address without a call to memcpy (two
// overlapping fixed-size copies, which the compiler makes plain moves).
inline void copy_bytes(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

class Builder {
 public:
  static Result<Url> parse(std::string_view raw, const Url* base);

 private:
  static Result<Url> assemble(const Parts& u);
};

Result<Url> Builder::parse(std::string_view raw, const Url* base) {
  if (raw.size() > std::numeric_limits<std::uint32_t>::max()) return Failure(ErrorKind::Overflow);
  Parts& parts = scratch();
  parts.reset();
  const std::string_view input = clean_input(raw, parts.input);
  if (const auto error = Machine(input, base, parts).run()) return Failure(*error);
  return assemble(parts);
}

Result<Url> Builder::assemble(const Parts& u) {
  const bool credentials = !u.username.empty() || !u.password.empty();
  const bool has_host = u.host_kind != HostKind::Null;
  // A path that starts with an empty segment would read as a host; "/." keeps it a path.
  const std::string_view path = u.path.empty() ? u.path_input : std::string_view(u.path);
  const bool dot_prefix = !has_host && !u.opaque_path && path.size() > 1 && path[0] == '/' && path[1] == '/';

  std::size_t port_digits = 0;
  if (has_host && u.port != no_port) {
    for (std::uint32_t rest = u.port; rest != 0 || port_digits == 0; rest /= 10) ++port_digits;
  }
  std::size_t size = u.scheme.size() + 1 + path.size();
  if (has_host) {
    size += 2 + u.host.size();
    if (credentials) size += u.username.size() + 1 + (u.password.empty() ? 0 : u.password.size() + 1);
    if (port_digits != 0) size += 1 + port_digits;
  }
  if (dot_prefix) size += 2;
  const std::size_t query_encoded = u.has_query ? count_in_set(u.query_input, u.query_set) : 0;
  const std::size_t fragment_encoded = u.has_fragment ? count_in_set(u.fragment_input, EncodeSet::Fragment) : 0;
  if (u.has_query) size += 1 + u.query.size() + u.query_input.size() + 2 * query_encoded;
  if (u.has_fragment) size += 1 + u.fragment.size() + u.fragment_input.size() + 2 * fragment_encoded;
  if (size >= Url::npos) return Failure(ErrorKind::Overflow);

  // The href is written in one go into a buffer of its exact size.
  Url url;
  append_written(url.href_, size, [&](char* const buffer) {
    char* to = buffer;
    auto put = [&](std::string_view part) {
      copy_bytes(to, part.data(), part.size());
      to += part.size();
    };
    auto mark = [&] { return static_cast<std::uint32_t>(to - buffer); };
    put(u.scheme);
    url.scheme_end_ = mark();
    *to++ = ':';
    if (has_host) put("//");
    url.username_begin_ = mark();
    if (has_host && credentials) {
      put(u.username);
      url.username_end_ = mark();
      if (!u.password.empty()) *to++ = ':';
      url.password_begin_ = mark();
      put(u.password);
      url.password_end_ = mark();
      *to++ = '@';
    } else {
      url.username_end_ = url.password_begin_ = url.password_end_ = mark();
    }
    url.host_begin_ = mark();
    if (has_host) put(u.host);
    url.host_end_ = mark();
    if (port_digits != 0) {
      *to++ = ':';
      std::uint32_t rest = u.port;
      for (std::size_t k = port_digits; k > 0; --k, rest /= 10) to[k - 1] = static_cast<char>('0' + rest % 10);
      to += port_digits;
    }
    if (dot_prefix) put("/.");
    url.path_begin_ = mark();
    put(path);
    if (u.has_query) {
      url.query_begin_ = mark();
      *to++ = '?';
      put(u.query);
      if (query_encoded == 0) {
        put(u.query_input);
      } else {
        to = write_percent_encoded(to, u.query_input, u.query_set);
      }
    }
    if (u.has_fragment) {
      url.fragment_begin_ = mark();
      *to++ = '#';
      put(u.fragment);
      if (fragment_encoded == 0) {
        put(u.fragment_input);
      } else {
        to = write_percent_encoded(to, u.fragment_input, EncodeSet::Fragment);
      }
    }
    return to;
  });
  url.port_ = has_host ? u.port : Url::no_port;
  url.host_kind_ = u.host_kind;
  url.special_ = u.special;
  url.opaque_path_ = u.opaque_path;
  return url;
}

}  // namespace detail

Result<Url> parse(std::string_view input, const Url* base) { return detail::Builder::parse(input, base); }

Result<Url> parse(std::string_view input, std::string_view base) {
  auto base_url = detail::Builder::parse(base, nullptr);
  if (!base_url) return Failure(base_url.error());
  return detail::Builder::parse(input, &*base_url);
}

Result<std::string> domain_to_ascii(std::string_view domain) {
  std::string out;
  auto kind = detail::parse_host(domain, false, out);
  if (!kind) return Failure(kind.error());
  return out;
}

}  // namespace url
