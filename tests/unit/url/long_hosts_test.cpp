// Long hosts: a domain of many labels is converted label run by label run (the converter would
// otherwise go quadratic); the result must be what converting each label gives, the Bidi rule
// must still span the whole domain, and paths of many segments keep their dot segments' meaning.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <url/url.hpp>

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

}  // namespace
