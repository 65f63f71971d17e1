// Long hosts: a domain of many labels is converted label run by label run (the converter would
// otherwise go quadratic); the result must be what converting each label gives, the Bidi rule
// must still span the whole domain, and paths of many segments keep their dot segments' meaning.
// International domains, most of which the parser converts without ICU's converter, convert as
// that converter does; long queries and fragments encode as their pieces do.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>
#include <url/url.hpp>

#include <unicode/uidna.h>
#include <unicode/ustring.h>

#include <cstdint>

#include "host.hpp"

namespace {

std::optional<std::string> hostname_of(const std::string& host) {
  auto result = url::parse("https://" + host + "/");
  if (!result) return std::nullopt;
  return result->hostname();
}

std::string repeated(const std::string& label, int times, const std::string& separator = ".") {
  std::string out;
  for (int i = 0; i < times; ++i) out += label + separator;
  return out;
}

TEST(LongHosts, ManyLabelsConvertAsEachLabelDoes) {
  struct Case {
    const char* label;      // as written
    const char* separator;  // after each label
  };
  const Case cases[] = {
      {"b\xC3\xBC"
       "cher",
       "."},
      {"B\xC3\x9C"
       "CHER",
       "\xE3\x80\x82"},                   // upper case, ideographic full stop
      {"xn--bcher-kva", "\xEF\xBC\x8E"},  // fullwidth full stop
      {"fa\xC3\x9F", "."},                // nontransitional: ß stays
      {"\xD7\x90", "\xEF\xBD\xA1"},       // Hebrew (a Bidi domain throughout), halfwidth stop
      {"plain", "."},
  };
  for (const auto& c : cases) {
    // What one label gives (a short domain goes through the converter whole).
    const auto one = hostname_of(std::string(c.label) + c.separator + "example");
    ASSERT_TRUE(one) << c.label;
    const std::string label = one->substr(0, one->size() - std::string(".example").size());
    for (int times : {3, 400, 3000}) {
      const auto host = hostname_of(repeated(c.label, times, c.separator) + "example");
      EXPECT_TRUE(host == repeated(label, times) + "example") << c.label << " x" << times;
    }
  }
}

TEST(LongHosts, FailuresAnywhereFailTheWholeHost) {
  const std::string many = repeated(
      "b\xC3\xBC"
      "cher",
      2000);
  // In a Bidi domain name every label must pass the Bidi rule: "1a" does not (it starts with a
  // digit), however far it is from the right-to-left label.
  EXPECT_EQ(hostname_of("1a.\xD7\x90"), std::nullopt);
  EXPECT_EQ(hostname_of("1a." + many + "\xD7\x90"), std::nullopt);
  EXPECT_EQ(hostname_of("\xD7\x90." + many + "1a"), std::nullopt);
  EXPECT_NE(hostname_of("1a." + many + "example"), std::nullopt);  // no right-to-left label: fine
  EXPECT_EQ(hostname_of(many + "xn--a.example"), std::nullopt);    // bad Punycode
  EXPECT_EQ(hostname_of(many + "xn--xn---3ra.example"), std::nullopt);  // decodes to "xn--\u00FC"
  EXPECT_EQ(hostname_of(many + "a\xE2\x80\x8D"
                               "b"),
            std::nullopt);                                      // a joiner out of context
  EXPECT_EQ(hostname_of(many + "\xEF\xBF\xBF"), std::nullopt);  // a disallowed code point
  // Empty labels are no error for URLs; a trailing dot stays.
  EXPECT_TRUE(hostname_of(many + ".example.") == repeated("xn--bcher-kva", 2000) + ".example.");
}

TEST(LongPaths, DotSegmentsAcrossManySegments) {
  std::string input = "https://voomi.app";
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    input += "/a" + std::to_string(i) + "/./b/../%2e%2E/c%20d\\e";
    expected += "/c%20d/e";
  }
  auto parsed = url::parse(input + "?q#f");
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->pathname() == expected);
  EXPECT_EQ(parsed->search(), "?q");
  // A file path of many ".." keeps its drive letter.
  std::string file = "file:///C:";
  for (int i = 0; i < 3000; ++i) file += "/x/../..";
  EXPECT_EQ(url::parse(file)->pathname(), "/C:/");
}

// A long query or fragment is encoded sixteen bytes at a time; whatever the lengths and wherever
// its encoded bytes fall, it reads as its pieces read one at a time.
TEST(LongQueries, EncodeAsTheirPiecesDo) {
  const char* const pieces[] = {"a", "=", "&", " ", "\"", "<", ">", "'", "`", "{", "^", "\x7F", "\xC3\xA9", "%", "#"};
  struct Part {
    const char* prefix;  // the address before the part
    const char* mark;    // what starts the part
  };
  const Part parts[] = {{"https://h/p", "?"}, {"foo://h/p", "?"}, {"https://h/p", "#"}};
  auto encoded = [](const Part& part, const std::string& text) {
    auto result = url::parse(std::string(part.prefix) + part.mark + text);
    EXPECT_TRUE(result) << text;
    return std::string(*part.mark == '?' ? result->search() : result->hash()).substr(1);
  };
  std::uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (const auto& part : parts) {
    for (int round = 0; round < 300; ++round) {
      // Between two letters, as trailing spaces are trimmed from an address.
      std::string text = "x";
      std::string expected = "x";
      const std::size_t length = 16 + (next() >> 8) % 100;
      while (text.size() < length) {
        const std::string piece = pieces[(next() >> 8) % std::size(pieces)];
        if (piece == "#" && *part.mark == '?') continue;  // it would start the fragment
        text += piece;
        const std::string alone = encoded(part, "x" + piece + "x");
        expected += alone.substr(1, alone.size() - 2);
      }
      EXPECT_EQ(encoded(part, text + "x"), expected + "x") << part.prefix << part.mark << text;
    }
  }
}

}  // namespace

namespace {

// The label's code points as UTF-8.
std::string utf8(const std::u32string& label) {
  std::string out;
  for (char32_t c : label) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// What ICU's own conversion gives for a domain (the parser's options), or nothing.
std::optional<std::string> icu_to_ascii(const std::string& domain) {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(
      UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
      &status);
  std::vector<UChar> in(domain.size() + 1);
  std::int32_t in_length = 0;
  u_strFromUTF8WithSub(in.data(), static_cast<std::int32_t>(in.size()), &in_length, domain.data(),
                       static_cast<std::int32_t>(domain.size()), 0xFFFD, nullptr, &status);
  std::vector<UChar> out(domain.size() * 4 + 64);
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  const auto length =
      uidna_nameToASCII(idna, in.data(), in_length, out.data(), static_cast<std::int32_t>(out.size()), &info, &status);
  uidna_close(idna);
  constexpr std::uint32_t unchecked = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                      UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_HYPHEN_3_4 |
                                      UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN;
  if (U_FAILURE(status) || (info.errors & ~unchecked) != 0) return std::nullopt;
  return std::string(out.begin(), out.begin() + length);  // ASCII
}

// Labels longer than a DNS label are encoded by the parser's own encoder, not by ICU's (which
// takes quadratic time, and refuses more than 1,000 code points); wherever ICU takes a label, the
// parser's answer is ICU's, mapping included.
TEST(LongLabels, TheOwnEncoderAgreesWithIcu) {
  const char32_t alphabet[] = {U'a',      U'k',      U'z',      U'0',      U'7',      U'-',      U'\u00FC',
                               U'\u00E9', U'\u00DF', U'\u4F8B', U'\u30C6', U'\u0436', U'\U0001F600', U'A',
                               U'\u00C4', U'\uFF21'};
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  int compared = 0;
  for (int round = 0; round < 400; ++round) {
    std::u32string label;
    const std::size_t length = 1 + next() % (round < 200 ? 100 : 900);
    std::size_t units = 0;  // ICU's limit counts UTF-16 units
    for (std::size_t i = 0; i < length; ++i) {
      label += alphabet[(next() >> 8) % std::size(alphabet)];
      units += label.back() > 0xFFFF ? 2 : 1;
    }
    if (units > 1000) continue;
    label[0] = U'\u00FC';  // not ASCII: encoded
    const std::string domain = utf8(label) + ".example";
    const auto icu = icu_to_ascii(domain);
    ASSERT_TRUE(icu) << round;
    const auto own = hostname_of(domain);
    ASSERT_TRUE(own) << round;
    EXPECT_TRUE(*own == *icu) << "label " << round << " of " << length;
    ++compared;
  }
  EXPECT_GT(compared, 300);
}

// Labels of many different code points (999 ideographs: the encoder's sort and counts over many
// ranks), and labels on either side of the length at which the parser changes encoders.
TEST(LongLabels, ManyDifferentCodePointsAgreeWithIcu) {
  std::vector<std::u32string> labels;
  std::u32string ideographs;
  for (char32_t c = 0x4E00; c < 0x4E00 + 999; ++c) ideographs += c;
  labels.push_back(ideographs);
  std::u32string reversed(ideographs.rbegin(), ideographs.rend());
  labels.push_back(reversed);
  for (std::size_t length : {63u, 64u, 65u, 66u}) {
    std::u32string label;
    for (std::size_t i = 0; i < length; ++i) label += static_cast<char32_t>(i % 3 == 0 ? U'a' + i % 26 : 0x430 + (i * 7) % 32);
    labels.push_back(label);
  }
  for (const auto& label : labels) {
    const std::string domain = utf8(label) + ".example";
    const auto icu = icu_to_ascii(domain);
    ASSERT_TRUE(icu) << label.size();
    EXPECT_TRUE(hostname_of(domain) == *icu) << label.size();
  }
}

// Non-ASCII domains are mostly converted without ICU's converter (mapped by ICU's UTS #46
// normaliser, then checked and encoded label by label); whichever way a domain goes, the answer
// is what ICU's converter gives with the parser's options. The domains are made of pieces that
// each take one of the ways: mapped or not, joiners in and out of context, right-to-left text,
// leading marks, disallowed and ignored code points, Punycode labels valid and not.
TEST(InternationalDomains, ConvertAsIcusConverterDoes) {
  const char* const pieces[] = {
      "a", "Z", "7", "-", "_", "\xC3\xBC", "\xC3\x9C", "\xC3\x9F", "\xE1\xBA\x9E", "\xCF\x82", "\xCE\xA3",
      "\xE4\xBE\x8B", "\xE3\x83\x86", "\xD0\xB6", "\xD0\x96", "e\xCC\x81", "\xCC\x81", "\xE0\xA4\x95",
      "\xE0\xA5\x8D", "\xE0\xA4\x83", "\xE2\x80\x8D", "\xE2\x80\x8C", "\xD7\x90", "\xD8\xA8",
      "\xD9\xA1", "\xC2\xAD", "\xEF\xBC\xA1", "\xEF\xBF\xBD", "\xEF\xBF\xBF", "\xF0\x9F\x98\x80",
      "\xC4\xB0", "\xEF\xAC\x81", "\xE2\x91\xA0", "\xE3\x80\x82", "\xEF\xBC\x8E", ".", "xn--bcher-kva",
      "xn--a", "XN--zca", "ab--c", "\xE0\xB8\x81", "\xE0\xB8\xB3", "\xE1\x84\x80", "\xE1\x85\xA1",
  };
  std::uint32_t seed = 2024;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  int converted = 0;
  int refused = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string domain;
    const std::size_t count = 1 + (next() >> 8) % 6;
    for (std::size_t i = 0; i < count; ++i) domain += pieces[(next() >> 8) % std::size(pieces)];
    domain += ".example";
    // (An ASCII domain is only lower-cased, without UTS #46: browsers accept bad Punycode there.)
    if (std::all_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) continue;
    const auto icu = icu_to_ascii(domain);
    const auto own = hostname_of(domain);
    EXPECT_TRUE(own == icu) << domain << " -> " << own.value_or("(failure)") << ", ICU " << icu.value_or("(failure)");
    if (own) {
      ++converted;
    } else {
      ++refused;
    }
  }
  EXPECT_GT(converted, 5000);  // both ways are taken often
  EXPECT_GT(refused, 5000);
}

TEST(LongLabels, HaveNoLengthLimit) {
  for (std::size_t length : {1000u, 1001u, 5000u, 100000u}) {
    std::u32string label(length, U'\u00FC');
    label[length / 2] = U'a';
    label[1] = U'\u00DF';  // ß stays (nontransitional), also here
    const auto host = hostname_of(utf8(label) + ".example");
    ASSERT_TRUE(host) << length;
    EXPECT_TRUE(*host == "xn--" + *url::detail::punycode_encode(label) + ".example") << length;
    EXPECT_TRUE(host->starts_with("xn--a-")) << length;
  }
  // The checks still apply: a disallowed code point anywhere in a long label fails it.
  std::u32string bad(3000, U'\u00FC');
  bad[2000] = U'\uFFFF';
  EXPECT_EQ(hostname_of(utf8(bad) + ".example"), std::nullopt);
  // So does a label whose Punycode overflows: many code points, then one far above them.
  std::u32string wide(70000, U'\u00FC');
  wide += U'\U0010FFFD';
  EXPECT_EQ(url::detail::punycode_encode(wide), std::nullopt);
}

}  // namespace
