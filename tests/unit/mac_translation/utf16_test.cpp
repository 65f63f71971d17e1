#include "utf16.hpp"

#include <gtest/gtest.h>

namespace shell::detail {
namespace {

TEST(Utf16, TextArrivesUnitForUnit) {
  EXPECT_EQ(utf8_from_utf16(u"open_url"), "open_url");
  EXPECT_EQ(utf8_from_utf16(u"Gr\u00fc\u00dfe \u2026"), "Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\xa6");
  EXPECT_EQ(utf8_from_utf16(u"\U0001F600"), "\xf0\x9f\x98\x80");
}

TEST(Utf16, ANulIsKeptWithWhatFollowsIt) {
  std::u16string text = u"open_url";
  text += u'\0';
  text += u"ignored";
  EXPECT_EQ(utf8_from_utf16(text), std::string("open_url\0ignored", 16));
}

TEST(Utf16, ALoneSurrogateBecomesTheReplacementCharacter) {
  std::u16string high = u"a";
  high += static_cast<char16_t>(0xD83D);
  high += u"b";
  EXPECT_EQ(utf8_from_utf16(high), "a\xef\xbf\xbd" "b");
  std::u16string low;
  low += static_cast<char16_t>(0xDE00);
  EXPECT_EQ(utf8_from_utf16(low), "\xef\xbf\xbd");
  std::u16string reversed;
  reversed += static_cast<char16_t>(0xDE00);
  reversed += static_cast<char16_t>(0xD83D);
  EXPECT_EQ(utf8_from_utf16(reversed), "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(Utf16, WellFormedTextHasNoLoneSurrogate) {
  EXPECT_TRUE(is_well_formed_utf16(u"open_url \U0001F600"));
  EXPECT_TRUE(is_well_formed_utf16(u""));
  std::u16string lone = u"x";
  lone += static_cast<char16_t>(0xD800);
  EXPECT_FALSE(is_well_formed_utf16(lone));
  std::u16string trailing;
  trailing += static_cast<char16_t>(0xDFFF);
  trailing += u"y";
  EXPECT_FALSE(is_well_formed_utf16(trailing));
}

}  // namespace
}  // namespace shell::detail
