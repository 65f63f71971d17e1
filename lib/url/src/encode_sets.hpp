// Percent-encoding: which bytes each part of a URL writes as %XX.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "chars.hpp"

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

// The sets that a block can be tested against whole: all but the path and userinfo sets.
constexpr bool has_block_test(EncodeSet set) { return set != EncodeSet::Path && set != EncodeSet::Userinfo; }

// The bytes of a block that are in the set (one with a block test).
inline BlockMask in_set(Block block, EncodeSet set) {
  const BlockMask c0 = (block < 0x20) | (block > 0x7E);
  if (set == EncodeSet::C0Control) return c0;
  const BlockMask common = c0 | (block == ' ') | (block == '"') | (block == '<') | (block == '>');
  if (set == EncodeSet::Fragment) return common | (block == '`');
  if (set == EncodeSet::Query) return common | (block == '#');
  return common | (block == '#') | (block == '\'');  // SpecialQuery
}

inline std::uint64_t mask_bits(BlockMask mask, std::uint64_t& high) {
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  high = halves[1];
  return halves[0];
}

// How many bytes of input are in the set.
inline std::size_t count_in_set(std::string_view input, EncodeSet set) {
  const char* const data = input.data();
  const std::size_t n = input.size();
  std::size_t count = 0;
  std::size_t i = 0;
  if (has_block_test(set)) {
    for (; i + 16 <= n; i += 16) {
      std::uint64_t high = 0;
      const std::uint64_t low = mask_bits(in_set(load_block(data + i), set), high);
      // Each selected byte is 0xFF: the sum of its lowest bits, gathered into the top byte.
      constexpr std::uint64_t ones = 0x0101010101010101ull;
      count += static_cast<std::size_t>((((low & ones) * ones) >> 56) + (((high & ones) * ones) >> 56));
    }
  }
  for (; i < n; ++i) count += in_set(static_cast<unsigned char>(data[i]), set) ? 1 : 0;
  return count;
}

// Writes input to `to`, each byte of the set as %XX; returns the end of what it wrote (input's
// size and two bytes for each byte of the set). Input is UTF-8, so encoding byte by byte is the
// same as encoding each code point's UTF-8 bytes. The bytes between two encoded ones are copied
// sixteen at a time, a store that may run past them into what is written next: it stays within
// the input and within what this call writes, which is never shorter than the input left, as
// long as sixteen more bytes of input follow the block.
inline char* write_percent_encoded(char* to, std::string_view input, EncodeSet set) {
  constexpr char hex[] = "0123456789ABCDEF";
  const char* const data = input.data();
  const std::size_t n = input.size();
  auto encode = [&](unsigned char c) {
    to[0] = '%';
    to[1] = hex[c >> 4];
    to[2] = hex[c & 0xF];
    to += 3;
  };
  std::size_t i = 0;
  if (has_block_test(set)) {
    for (; i + 32 <= n; i += 16) {
      std::uint32_t selected = selected_bits(in_set(load_block(data + i), set));
      std::size_t from = i;  // the first byte not yet written
      while (selected != 0) {
        const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(selected));
        std::memcpy(to, data + from, 16);
        to += at - from;
        encode(static_cast<unsigned char>(data[at]));
        from = at + 1;
        selected &= selected - 1;
      }
      std::memcpy(to, data + from, 16);
      to += i + 16 - from;
    }
  }
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (in_set(c, set)) {
      encode(c);
    } else {
      *to++ = static_cast<char>(c);
    }
  }
  return to;
}

// Grows out by `size` bytes, which `write(char* at)` fills, returning their end.
template <class Write>
void append_written(std::string& out, std::size_t size, Write write) {
  const std::size_t start = out.size();
#if defined(__cpp_lib_string_resize_and_overwrite)
  out.resize_and_overwrite(start + size, [&](char* buffer, std::size_t) {
    return static_cast<std::size_t>(write(buffer + start) - buffer);
  });
#else
  out.resize(start + size);
  out.resize(static_cast<std::size_t>(write(out.data() + start) - out.data()));
#endif
}

// Appends input to out, percent-encoded, when `count` of its bytes are in the set: out grows once,
// by exactly what is written.
inline void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set, std::size_t count) {
  if (count == 0) {
    out.append(input);
    return;
  }
  append_written(out, input.size() + 2 * count, [&](char* to) { return write_percent_encoded(to, input, set); });
}

inline void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set) {
  append_percent_encoded(out, input, set, count_in_set(input, set));
}

}  // namespace url::detail
