#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/config.hpp"

namespace {

std::string read(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string plist() { return read(VOOMI_INFO_PLIST); }
std::string product_plist() { return read(VOOMI_PRODUCT_INFO_PLIST); }

// The value element that follows <key>name</key>, as text (<true/> is "true").
std::optional<std::string> value_of(const std::string& text, const std::string& key) {
  std::smatch match;
  std::regex pattern("<key>" + key + "</key>\\s*(?:<string>([^<]*)</string>|<(true|false)/>)");
  if (!std::regex_search(text, match, pattern)) return std::nullopt;
  return match[1].matched ? match[1].str() : match[2].str();
}

std::vector<std::string> url_schemes(const std::string& text) {
  std::smatch match;
  std::regex block("<key>CFBundleURLSchemes</key>\\s*<array>([^]*?)</array>");
  std::vector<std::string> schemes;
  if (!std::regex_search(text, match, block)) return schemes;
  std::string inner = match[1].str();
  std::regex item("<string>([^<]*)</string>");
  for (std::sregex_iterator it(inner.begin(), inner.end(), item), end; it != end; ++it) schemes.push_back((*it)[1]);
  return schemes;
}

const voomi::app::Config& config() {
  const auto& result = voomi::app::config();
  EXPECT_TRUE(result.has_value());
  return *result;
}

bool is_product(const std::string& text) {
  return value_of(text, "CFBundleIdentifier") == value_of(product_plist(), "CFBundleIdentifier");
}

TEST(InfoPlist, NamesTheProgramAsItIsCompiled) {
  auto text = plist();
  ASSERT_FALSE(text.empty()) << VOOMI_INFO_PLIST;
  EXPECT_EQ(value_of(text, "CFBundleIdentifier"), config().identifier);
  EXPECT_EQ(value_of(text, "CFBundleShortVersionString"), config().version_text);
  EXPECT_EQ(value_of(text, "CFBundleVersion"), config().version_text);
  EXPECT_EQ(value_of(text, "CFBundlePackageType"), "APPL");
  EXPECT_EQ(value_of(text, "CFBundleDisplayName"), value_of(text, "CFBundleName"));
}

// The Dock, ⌘-Tab and the menu bar show the bundle's name: the product is Voomi, and the local
// variant has a name of its own, so that the two are told apart when both run.
TEST(InfoPlist, OnlyTheProductIsCalledByTheProductName) {
  auto text = plist();
  ASSERT_FALSE(product_plist().empty()) << VOOMI_PRODUCT_INFO_PLIST;
  auto name = value_of(text, "CFBundleName");
  ASSERT_TRUE(name.has_value());
  if (is_product(text)) {
    EXPECT_EQ(*name, config().product_name);
  } else {
    EXPECT_NE(*name, config().product_name);
    EXPECT_TRUE(name->starts_with(config().product_name + " ")) << *name;
  }
}

// The About panel's copyright line names the holder and year of the Linux package's copyright file.
TEST(InfoPlist, CarriesTheCopyrightOfThePackages) {
  std::smatch match;
  const std::string debian = read(VOOMI_LINUX_COPYRIGHT);
  ASSERT_TRUE(std::regex_search(debian, match, std::regex("\nCopyright: ([^\n]+)\n"))) << VOOMI_LINUX_COPYRIGHT;
  auto copyright = value_of(plist(), "NSHumanReadableCopyright");
  ASSERT_TRUE(copyright.has_value());
  EXPECT_NE(copyright->find("Copyright \u00a9 " + match[1].str() + "."), std::string::npos) << *copyright;
}

// LaunchServices registers every bundle on disk for the schemes it declares: a second bundle that
// declared voomi: could be the one a link launches. The local variant handles voomi: links it is
// given (the command line, its sign-in session) but leaves the scheme to the product.
TEST(InfoPlist, OnlyTheProductClaimsVoomiLinks) {
  auto text = plist();
  auto product = product_plist();
  ASSERT_FALSE(product.empty()) << VOOMI_PRODUCT_INFO_PLIST;
  auto product_schemes = url_schemes(product);
  EXPECT_NE(std::find(product_schemes.begin(), product_schemes.end(), "voomi"), product_schemes.end());
  if (is_product(text)) {
    EXPECT_EQ(url_schemes(text), config().deep_link_schemes);
  } else {
    EXPECT_EQ(text.find("CFBundleURLTypes"), std::string::npos);
    EXPECT_EQ(url_schemes(text), std::vector<std::string>{});
  }
}

TEST(InfoPlist, RunsOnMacOS11AtFullResolution) {
  auto text = plist();
  EXPECT_EQ(value_of(text, "LSMinimumSystemVersion"), "11.0");
  EXPECT_EQ(value_of(text, "NSHighResolutionCapable"), "true");
}

TEST(InfoPlist, ItsIconIsInTheBundlesResources) {
  auto icon = value_of(plist(), "CFBundleIconFile");
  ASSERT_TRUE(icon.has_value());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VOOMI_ICONS_DIR) / *icon));
}

}  // namespace
