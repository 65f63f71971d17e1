#include "text/display_text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstStrongIsolate = 0x2068;
constexpr char32_t kPopDirectionalIsolate = 0x2069;

// Decoded a piece at a time: ICU takes lengths as 32-bit numbers, and the pieces bound what the
// conversion holds at once.
constexpr std::size_t kPiece = std::size_t{1} << 16;

void append_piece(std::string_view piece, std::vector<UChar>& units, std::u32string& out) {
  units.resize(piece.size() + 1);
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  u_strFromUTF8WithSub(units.data(), static_cast<std::int32_t>(units.size()), &length, piece.data(),
                       static_cast<std::int32_t>(piece.size()), kReplacement, nullptr, &status);
  if (U_FAILURE(status)) {
    out += kReplacement;
    return;
  }
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U16_NEXT(units.data(), i, length, c);
    out += static_cast<char32_t>(c);
  }
}

bool takes_part_in_reordering(char32_t c) {
  switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE:
      return true;
    default:
      return false;
  }
}

bool opens_isolate(char32_t c) {
  const auto direction = u_charDirection(static_cast<UChar32>(c));
  return direction == U_LEFT_TO_RIGHT_ISOLATE || direction == U_RIGHT_TO_LEFT_ISOLATE ||
         direction == U_FIRST_STRONG_ISOLATE;
}

bool breaks_line(char32_t c) {
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85) return true;
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Most text is plain ASCII, which needs neither decoding nor a change.
bool printable_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

bool ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::u32string code_points(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  std::vector<UChar> units;
  while (!utf8.empty()) {
    std::size_t size = std::min(utf8.size(), kPiece);
    // A piece ends before a character's continuation bytes (at most three of them), not inside.
    for (int back = 0; back < 3 && size < utf8.size() && U8_IS_TRAIL(static_cast<std::uint8_t>(utf8[size])); ++back)
      --size;
    append_piece(utf8.substr(0, size), units, out);
    utf8.remove_prefix(size);
  }
  return out;
}

std::string utf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
    out.append(bytes, static_cast<std::size_t>(length));
  }
  return out;
}

std::string one_line(std::string_view text) {
  if (printable_ascii(text)) return std::string(text);
  const std::u32string in = code_points(text);
  std::u32string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (c == 0) {
      out += kReplacement;
    } else if (breaks_line(c)) {
      if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;  // one break
      out += U' ';
    } else if (u_charType(static_cast<UChar32>(c)) != U_CONTROL_CHAR) {
      out += c;
    }
  }
  return utf8(out);
}

std::string isolated(std::string_view text) {
  if (ascii(text)) return std::string(text);  // no ASCII character takes part in reordering
  const std::u32string in = code_points(text);
  if (std::none_of(in.begin(), in.end(), takes_part_in_reordering)) return std::string(text);
  std::u32string out;
  out.reserve(in.size() + 2);
  out += kFirstStrongIsolate;
  std::size_t open = 0;
  for (char32_t c : in) {
    if (opens_isolate(c)) {
      ++open;
    } else if (u_charDirection(static_cast<UChar32>(c)) == U_POP_DIRECTIONAL_ISOLATE) {
      if (open == 0) continue;  // it would close ours
      --open;
    }
    out += c;
  }
  out.append(open, kPopDirectionalIsolate);
  out += kPopDirectionalIsolate;
  return utf8(out);
}

bool is_invisible(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR ||
         u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

}  // namespace text
