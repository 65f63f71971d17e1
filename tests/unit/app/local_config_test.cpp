#include <gtest/gtest.h>

#include "app/config.hpp"

namespace voomi::app {
namespace {

TEST(LocalConfig, TalksToTheStandInServiceAndTrustsOnlyItsCertificate) {
  const auto& config = app::config();
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_EQ(config->service_host, VOOMI_TEST_LOCAL_HOST);
  EXPECT_EQ(config->app_url, "https://" VOOMI_TEST_LOCAL_HOST "/app");
  ASSERT_TRUE(config->trusted_certificate);
  EXPECT_EQ(config->trusted_certificate->host, config->service_host.substr(0, config->service_host.find(':')));
  EXPECT_TRUE(config->trusted_certificate->pem.starts_with("-----BEGIN CERTIFICATE-----"));
  // Its own identity, so that it never hands itself over to an installed product.
  EXPECT_EQ(config->identifier, "com.lumbrafox.voomi.local");
  EXPECT_EQ(config->product_name, "Voomi");
}

TEST(LocalConfig, PageFallbackIsTheLocalAddress) {
  auto page = embedded_file("/index.html");
  ASSERT_TRUE(page);
  const std::string html(page->bytes.begin(), page->bytes.end());
  EXPECT_NE(html.find("\"https://" VOOMI_TEST_LOCAL_HOST "/app\""), std::string::npos);
}

}  // namespace
}  // namespace voomi::app
