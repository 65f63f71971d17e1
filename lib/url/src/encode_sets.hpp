// Percent-encoding: which bytes each part of a URL writes as %XX.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace url::detail {

// Each set contains the one before it in this list, except Fragment, which is C0Control plus its own
// few characters.
enum class EncodeSet : std::uint8_t { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

namespace encode_table {

constexpr std::uint8_t bit(EncodeSet set) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(set)); }

constexpr bool any_of(unsigned char c, std::string_view chars) {
  for (char x : chars) {
    if (static_cast<unsigned char>(x) == c) return true;
  }
  return false;
}

constexpr std::array<std::uint8_t, 256> build() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    const auto c = static_cast<unsigned char>(i);
    std::uint8_t bits = 0;
    const bool c0 = c < 0x20 || c > 0x7E;
    const bool query = c0 || any_of(c, " \"#<>");
    const bool path = query || any_of(c, "?^`{}");
    if (c0) bits |= bit(EncodeSet::C0Control);
    if (c0 || any_of(c, " \"<>`")) bits |= bit(EncodeSet::Fragment);
    if (query) bits |= bit(EncodeSet::Query);
    if (query || c == '\'') bits |= bit(EncodeSet::SpecialQuery);
    if (path) bits |= bit(EncodeSet::Path);
    if (path || any_of(c, "/:;=@[\\]|")) bits |= bit(EncodeSet::Userinfo);
    table[i] = bits;
  }
  return table;
}

inline constexpr std::array<std::uint8_t, 256> table = build();

}  // namespace encode_table

constexpr bool in_set(unsigned char c, EncodeSet set) {
  return (encode_table::table[c] & encode_table::bit(set)) != 0;
}

inline void append_percent_encoded_byte(std::string& out, unsigned char c) {
  constexpr char hex[] = "0123456789ABCDEF";
  const char encoded[3] = {'%', hex[c >> 4], hex[c & 0xF]};
  out.append(encoded, 3);
}

// Appends input to out, writing each byte of the set as %XX. Input is UTF-8, so encoding byte by
// byte is the same as encoding each code point's UTF-8 bytes.
inline void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set) {
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (in_set(c, set)) {
      out.append(input.data() + run, i - run);
      append_percent_encoded_byte(out, c);
      run = i + 1;
    }
  }
  out.append(input.data() + run, input.size() - run);
}

}  // namespace url::detail
