// The look a new window shows before its first page has painted is the startup page's own.

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "startup_cover.hpp"
#include "window/embedded_files.hpp"

namespace voomi {
namespace {

std::string hex(shell::detail::Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}

TEST(StartupLook, HasTheStartupPagesBackgrounds) {
  auto page = window::find_embedded(window::embedded_entries(), "/index.html");
  ASSERT_TRUE(page);
  const std::string html(page->bytes.begin(), page->bytes.end());
  std::smatch light, dark;
  ASSERT_TRUE(std::regex_search(html, light, std::regex(R"(:root \{[^}]*--bg: (#[0-9a-f]{6}))")));
  ASSERT_TRUE(std::regex_search(html, dark, std::regex(R"(prefers-color-scheme: dark\)[^}]*--bg: (#[0-9a-f]{6}))")));
  EXPECT_EQ(hex(shell::detail::startup_background(false)), light[1].str());
  EXPECT_EQ(hex(shell::detail::startup_background(true)), dark[1].str());
}

}  // namespace
}  // namespace voomi
