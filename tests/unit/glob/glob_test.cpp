#include "glob/glob.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Glob, Matches) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "", false},
      {"*", "", true},
      {"*", "anything", true},
      {"m*", "main", true},
      {"*n", "main", true},
      {"m*n", "mn", true},
      {"m*n", "main", true},
      {"m*n", "mains", false},
      {"?ain", "main", true},
      {"?ain", "ain", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXcYb", false},
      {"/*", "/", true},
      {"/*", "/app/week", true},
      {"/*", "app", false},
      {"**", "x", true},
      {"", "", true},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const auto& c : cases) EXPECT_EQ(glob::matches(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

}  // namespace
