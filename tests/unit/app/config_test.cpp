#include "app/config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "app/version.hpp"
#include "window/embedded_files.hpp"

namespace voomi::app {
namespace {

// The product's name, version, identifier and scheme are checked where they act: the version line,
// the bundle's Info.plist, the start-up message, app links and the packaged program on a desktop.
TEST(Config, TheProductTrustsTheSystemsStoreAlone) {
  const auto& config = app::config();
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_FALSE(config->trusted_certificate);
}

TEST(Config, ServiceAddressesShareOneHttpsHost) {
  const auto& config = *app::config();
  const std::string origin = "https://" + config.service_host;
  EXPECT_EQ(config.app_url, origin + "/app");
  EXPECT_EQ(config.site_url, origin);
  EXPECT_EQ(config.support_url, origin + "/support");

  // Derived from whatever host a build names, port included; a route is appended as text, so the
  // application address has no trailing slash.
  auto local = make_config({"com.lumbrafox.voomi.local", "localhost:47443", std::nullopt});
  ASSERT_TRUE(local) << local.error().message;
  EXPECT_EQ(local->app_url, "https://localhost:47443/app");
  EXPECT_EQ(local->site_url, "https://localhost:47443");
  EXPECT_EQ(local->support_url, "https://localhost:47443/support");
  EXPECT_EQ(local->app_url + "/week", "https://localhost:47443/app/week");
}

TEST(Config, ServiceHostShapes) {
  struct Case {
    const char* host;
    bool valid;
  };
  const Case cases[] = {
      {"voomi.app", true},          {"localhost", true},       {"localhost:47443", true},
      {"a-b.example.com", true},    {"127.0.0.1:8443", true},  {"", false},
      {"Voomi.app", false},         {"voomi.app/", false},     {"voomi.app:0", false},
      {"voomi.app:65536", false},   {"voomi.app:08", false},   {"voomi.app:", false},
      {"-voomi.app", false},        {"voomi..app", false},     {"voomi.app.", false},
      {"https://voomi.app", false}, {"user@voomi.app", false}, {"voo mi.app", false},
      {"voomi.app:80x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(check_service_host(c.host).has_value(), c.valid) << c.host;
}

TEST(Config, BadSettingsFailWithMessagesThatNameTheValue) {
  auto bad_host = make_config({"com.lumbrafox.voomi", "voomi.app:99999", std::nullopt});
  ASSERT_FALSE(bad_host);
  EXPECT_EQ(bad_host.error().message, "the service host `voomi.app:99999` has an invalid port");

  auto bad_identifier = make_config({"voomi", "voomi.app", std::nullopt});
  ASSERT_FALSE(bad_identifier);
  EXPECT_EQ(bad_identifier.error().message, "the identifier `voomi` is not a reverse-DNS name");
}

TEST(Config, VersionParsing) {
  EXPECT_EQ(parse_version("1.0.1"), (Version{1, 0, 1, "", ""}));
  EXPECT_EQ(parse_version("2.10.0-beta.2+build.7"), (Version{2, 10, 0, "beta.2", "build.7"}));
  for (const char* bad : {"", "1", "1.0", "1.0.1.2", "01.0.1", "1.0.x", "1.0.1-", "1.0.1+", "1.0.1-a..b", " 1.0.1"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(EmbeddedFiles, ServesThePageAndTheIconDecompressed) {
  auto page = embedded_file("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content_type, "text/html");
  const std::string html(page->bytes.begin(), page->bytes.end());
  EXPECT_TRUE(html.starts_with("<!doctype html>"));
  EXPECT_NE(html.find("You\u2019re offline"), std::string::npos);
  EXPECT_NE(html.find("Voomi needs the internet to load your tasks."), std::string::npos);
  EXPECT_NE(html.find("<button id=\"retry\">Try again</button>"), std::string::npos);
  // The page carries the application address as its fallback.
  EXPECT_NE(html.find("\"" + app::config()->app_url + "\""), std::string::npos);
  EXPECT_EQ(html.find("@VOOMI_APP_URL@"), std::string::npos);

  auto icon = embedded_file("/icon.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->content_type, "image/png");
  ASSERT_GT(icon->bytes.size(), 24u);
  EXPECT_EQ(icon->bytes[1], 'P');
  // 128 x 128, from the PNG header.
  EXPECT_EQ(icon->bytes[19], 128);
  EXPECT_EQ(icon->bytes[23], 128);
}

TEST(EmbeddedFiles, OtherKeysYieldNothing) {
  for (const char* key : {"", "/", "index.html", "/index.htm", "/INDEX.HTML", "/icon.png/", "/../index.html",
                          "/favicon.ico", "/splash/index.html", "/icons/32x32.png", "/icons/16x16.png"})
    EXPECT_FALSE(embedded_file(key)) << key;
}

// The width of a square 8-bit RGBA PNG, from its header; 0 for anything else.
unsigned square_rgba_png(const std::vector<std::uint8_t>& png) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 26 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin())) return 0;
  auto at = [&](std::size_t i) { return unsigned(png[i]) << 24 | unsigned(png[i + 1]) << 16 | png[i + 2] << 8 | png[i + 3]; };
  const unsigned width = at(16), height = at(20);
  return width == height && png[24] == 8 && png[25] == 6 ? width : 0;
}

TEST(EmbeddedFiles, WindowIconIsA32PixelRgbaPng) {
  // RGBA: 32 x 32 x 4 = 4096 bytes of pixels.
  EXPECT_EQ(square_rgba_png(window::window_icon()), 32u);
}

TEST(EmbeddedFiles, TheWindowHasItsIconAtEverySizeDrawnSmallestFirst) {
  std::vector<unsigned> sizes;
  for (const auto& icon : window::window_icons()) sizes.push_back(square_rgba_png(icon));
  EXPECT_EQ(sizes, (std::vector<unsigned>{16, 24, 32, 48, 64, 128}));
}

// Text is stored gzipped and a PNG as it is; either way a lookup gives the file, and damage (a
// stream that does not inflate, or a size other than the table's) gives nothing.
TEST(EmbeddedFiles, EachStorageReadsBackAndDamageYieldsNothing) {
  static constexpr std::uint8_t kGzipped[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03,
                                              0xb3, 0x29, 0xb0, 0xcb, 0xc8, 0xb4, 0xd1, 0x2f, 0xb0, 0x03,
                                              0x00, 0x65, 0xd2, 0x37, 0x6d, 0x09, 0x00, 0x00, 0x00};
  static constexpr std::uint8_t kPlain[] = {'<', 'p', '>', 'h', 'i', '<', '/', 'p', '>'};
  const std::span<const std::uint8_t> gzipped(kGzipped), plain(kPlain);
  const window::EmbeddedEntry entries[] = {
      {"/gzipped", "text/html", gzipped, 9, true, true},
      {"/plain", "image/png", plain, 9, false, true},
      {"/truncated", "text/html", gzipped.first(20), 9, true, true},
      {"/not-gzip", "text/html", plain, 9, true, true},
      {"/gzipped-wrong-size", "text/html", gzipped, 8, true, true},
      {"/plain-wrong-size", "image/png", plain, 10, false, true},
  };
  for (const char* key : {"/gzipped", "/plain"}) {
    auto file = window::find_embedded(entries, key);
    ASSERT_TRUE(file) << key;
    EXPECT_EQ(std::string(file->bytes.begin(), file->bytes.end()), "<p>hi</p>") << key;
  }
  EXPECT_EQ(window::find_embedded(entries, "/plain")->content_type, "image/png");
  for (const char* key : {"/truncated", "/not-gzip", "/gzipped-wrong-size", "/plain-wrong-size", "/unknown"})
    EXPECT_FALSE(window::find_embedded(entries, key)) << key;
}

}  // namespace
}  // namespace voomi::app
