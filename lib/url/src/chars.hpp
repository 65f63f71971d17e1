// Character classes of URL parsing, on bytes of UTF-8 text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace url::detail {

constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_alnum(int c) { return is_digit(c) || is_alpha(c); }
constexpr char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

constexpr int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Eight bytes at a time where it can.
inline bool is_ascii(std::string_view s) {
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, sizeof word);
    high |= word;
  }
  for (; i < s.size(); ++i) high |= static_cast<unsigned char>(s[i]);
  return (high & 0x8080808080808080ull) == 0;
}

inline bool is_all_digits(std::string_view s) {
  for (char ch : s) {
    if (!is_digit(ch)) return false;
  }
  return true;
}

inline void append_decimal(std::string& out, std::uint32_t value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

// Sixteen bytes as one value (GCC's and Clang's vector extensions, on every target), for the scans
// that the whole of a long host goes through.
using Block = unsigned char __attribute__((vector_size(16)));
using BlockMask = signed char __attribute__((vector_size(16)));  // a byte of all ones where selected

inline Block load_block(const char* bytes) {
  Block block;
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

// The `available` (< 16) bytes at `bytes`, then `pad` up to sixteen: the end of an input as a block.
inline Block load_partial_block(const char* bytes, std::size_t available, unsigned char pad) {
  unsigned char padded[16];
  std::memset(padded, pad, sizeof padded);
  std::memcpy(padded, bytes, available);
  Block block;
  std::memcpy(&block, padded, sizeof block);
  return block;
}

// The selected bytes of a block as bits (bit k for byte k).
inline std::uint32_t selected_bits(BlockMask mask) {
#if defined(__SSE2__)
  return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(mask)));
#else
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  // Each byte's top bit, gathered into the top byte by one multiplication.
  auto gather = [](std::uint64_t half) {
    return static_cast<std::uint32_t>(((half & 0x8080808080808080ull) * 0x0002040810204081ull) >> 56);
  };
  return gather(halves[0]) | (gather(halves[1]) << 8);
#endif
}

// The position of the first selected byte of a block, or 16 when none is.
inline std::size_t first_selected(BlockMask mask) {
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  if (halves[0] != 0) return static_cast<std::size_t>(__builtin_ctzll(halves[0]) / 8);
  if (halves[1] != 0) return 8 + static_cast<std::size_t>(__builtin_ctzll(halves[1]) / 8);
  return 16;
}

// The last position in [from, to) of the byte c, or `to` when there is none.
inline std::size_t find_last_byte(const char* data, std::size_t from, std::size_t to, char c) {
  std::size_t i = to;
  for (; i >= from + 16; i -= 16) {
    const BlockMask mask = load_block(data + i - 16) == static_cast<unsigned char>(c);
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    if (halves[1] != 0) return i - 16 + 8 + 7 - static_cast<std::size_t>(__builtin_clzll(halves[1]) / 8);
    if (halves[0] != 0) return i - 16 + 7 - static_cast<std::size_t>(__builtin_clzll(halves[0]) / 8);
  }
  while (i > from) {
    --i;
    if (data[i] == c) return i;
  }
  return to;
}

// The position of the first selected byte of a block at or after `from`, or 16.
inline std::size_t first_selected_from(BlockMask mask, std::size_t from) {
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  if (from < 8) {
    const std::uint64_t low = halves[0] & (~std::uint64_t{0} << (8 * from));
    if (low != 0) return static_cast<std::size_t>(__builtin_ctzll(low) / 8);
    from = 8;
  }
  const std::uint64_t high = halves[1] & (~std::uint64_t{0} << (8 * (from - 8)));
  return high != 0 ? 8 + static_cast<std::size_t>(__builtin_ctzll(high) / 8) : 16;
}

// The first position in [from, to) of one of the bytes a, b, c or d (the same byte may be given
// more than once), or `to`.
inline std::size_t find_first_of_bytes(const char* data, std::size_t from, std::size_t to, char a, char b, char c,
                                       char d) {
  std::size_t i = from;
  for (; i + 16 <= to; i += 16) {
    const Block block = load_block(data + i);
    const BlockMask mask = (block == static_cast<unsigned char>(a)) | (block == static_cast<unsigned char>(b)) |
                           (block == static_cast<unsigned char>(c)) | (block == static_cast<unsigned char>(d));
    const std::size_t first = first_selected(mask);
    if (first != 16) return i + first;
  }
  for (; i < to; ++i) {
    const char ch = data[i];
    if (ch == a || ch == b || ch == c || ch == d) return i;
  }
  return to;
}

// "C:" or "C|".
constexpr bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
constexpr bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && s[1] == ':';
}
// A drive letter followed by nothing or by the end of a path segment.
constexpr bool starts_with_windows_drive_letter(std::string_view s) {
  return s.size() >= 2 && is_windows_drive_letter(s.substr(0, 2)) &&
         (s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#');
}

}  // namespace url::detail
