#include "arguments.hpp"

#include <gtest/gtest.h>

#include "shell/command.hpp"

namespace {

using shell::detail::read_json_arguments;

std::string unreadable(std::string_view text) {
  auto read = read_json_arguments(text);
  const auto* failure = std::get_if<shell::UnreadableArguments>(&read);
  return failure ? failure->reason : "(read)";
}

// A page's JSON.stringify writes lone surrogates as escapes; that is what the message names.
TEST(Arguments, ALoneSurrogateIsNamed) {
  struct Case {
    const char* json;
    const char* escape;  // nullptr: reads
  };
  const Case cases[] = {
      {R"({"url": "https://example.com/\ud800"})", "\\ud800"},
      {R"({"url": "\udc00x"})", "\\udc00"},
      {R"({"url": "a\ud83d\ude00\udfff"})", "\\udfff"},  // after a whole pair
      {R"({"url": "\ud83d\u0041"})", "\\ud83d"},         // a high half, then no low half
      {R"({"items": [{"title": "\uDBFF"}]})", "\\uDBFF"},
      {R"({"url": "a\ud83d\ude00b"})", nullptr},  // a pair is text
      {R"({"url": "\\ud800"})", nullptr},         // a backslash, then letters
      {R"({"url": "\u0000"})", nullptr},
  };
  for (const auto& c : cases) {
    if (c.escape)
      EXPECT_EQ(unreadable(c.json), std::string("invalid value: string with a lone surrogate `") + c.escape +
                                        "`, expected text that UTF-8 can represent")
          << c.json;
    else
      EXPECT_EQ(unreadable(c.json), "(read)") << c.json;
  }
  EXPECT_EQ(unreadable("{\"url\": "), "invalid type: text that is not JSON, expected a map");
}

}  // namespace
