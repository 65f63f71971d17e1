#include "text/display_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* given;
  const char* shown;
};

// Page text that tries to break out of its line.
TEST(OneLine, BreaksAndTabsBecomeSpacesAndOtherControlsGo) {
  using namespace std::string_literals;
  const Case cases[] = {
      {"Plan the week", "Plan the week"},
      {"two\nlines", "two lines"},
      {"a\r\nb\rc\vd\fe", "a b c d e"},
      {"tab\there", "tab here"},
      {"line\u2028and paragraph\u2029separators\u0085next line", "line and paragraph separators next line"},
      {"bell\x07, escape\x1b[31m, delete\x7f, C1\u0080\u009f", "bell, escape[31m, delete, C1"},
      {"\xff\xfe", "\uFFFD\uFFFD"},  // not UTF-8
      {"\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627",
       "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627"},
      {"\U0001F469\u200D\U0001F4BB \u202Edirection", "\U0001F469\u200D\U0001F4BB \u202Edirection"},  // not controls
  };
  for (const auto& c : cases) EXPECT_EQ(text::one_line(c.given), c.shown) << c.given;
  EXPECT_EQ(text::one_line("a\0b"s), "a\uFFFDb") << "a NUL would end a C string";
}

TEST(Isolated, TextThatCouldReorderItsSurroundingsIsSetApartWithItsIsolatesBalanced) {
  const Case cases[] = {
      // Nothing here moves what is beside it: left as it is.
      {"Plan the week", "Plan the week"},
      {"12:30 caf\u00e9 (3/4) \u2014 \U0001F600", "12:30 caf\u00e9 (3/4) \u2014 \U0001F600"},
      {"", ""},
      // Right-to-left text stays, set apart.
      {"\u05e9\u05dc\u05d5\u05dd", "\u2068\u05e9\u05dc\u05d5\u05dd\u2069"},
      {"Order \u0663", "\u2068Order \u0663\u2069"},  // an Arabic digit
      // An override reaches no further than the text's end.
      {"task\u202Egpj.exe", "\u2068task\u202Egpj.exe\u2069"},
      {"\u202Bembedded", "\u2068\u202Bembedded\u2069"},
      // A PDI of the page's that closes nothing of its own would close ours: it goes.
      {"a\u2069\u202Eb", "\u2068a\u202Eb\u2069"},
      {"\u2069\u2069x", "\u2068x\u2069"},
      // An isolate the page left open is closed before ours.
      {"\u2067open", "\u2068\u2067open\u2069\u2069"},
      {"\u2066a\u2067b", "\u2068\u2066a\u2067b\u2069\u2069\u2069"},
      // Its balanced isolates stay as they are.
      {"\u2067x\u2069 y", "\u2068\u2067x\u2069 y\u2069"},
      {"\u200Fmark", "\u2068\u200Fmark\u2069"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::isolated(c.given), c.shown) << c.given;
}

TEST(CodePoints, DecodeLongTextWhereverItsCharactersFallAndEncodeBack) {
  std::string long_text = "x";
  for (int i = 0; i < 100000; ++i) long_text += "\u00e9\U0001F600";
  const auto points = text::code_points(long_text);
  ASSERT_EQ(points.size(), 200001u);
  EXPECT_EQ(points[1], U'\u00e9');
  EXPECT_EQ(points.back(), U'\U0001F600');
  EXPECT_EQ(text::utf8(points), long_text);
  EXPECT_EQ(text::utf8(std::u32string{0xD800, 0x110000, U'a'}), "\uFFFD\uFFFDa");
}

TEST(Invisible, ControlsFormatCharactersAndWhatShowsAsNothing) {
  for (char32_t c : {U'\0',     U'\x1b',   U'\x7f',   U'\u0085', U'\u00ad', U'\u061c',    U'\u200b',
                     U'\u200c', U'\u200d', U'\u200e', U'\u200f', U'\u202a', U'\u202e',    U'\u2060',
                     U'\u2066', U'\u2069', U'\u3164', U'\ufe0f', U'\ufeff', U'\U000E0041'})
    EXPECT_TRUE(text::is_invisible(c)) << std::hex << static_cast<unsigned>(c);
  for (char32_t c : {U'a', U' ', U'.', U'\u00e9', U'\u05d0', U'\u0627', U'\u4e2d', U'\U0001F600'})
    EXPECT_FALSE(text::is_invisible(c)) << std::hex << static_cast<unsigned>(c);
}

}  // namespace
