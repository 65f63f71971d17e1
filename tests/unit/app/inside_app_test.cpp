// The window's rule for an address at or below the app's, on the table that the startup page's
// script is tested on too (inside_app_test.js).

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "url/url.hpp"
#include "window/main_window.hpp"

namespace voomi {
namespace {

TEST(InsideApp, TheWindowDecidesAsTheStartupPageDoes) {
  std::ifstream file(VOOMI_INSIDE_APP_TABLE);
  ASSERT_TRUE(file) << VOOMI_INSIDE_APP_TABLE;
  const auto table = nlohmann::json::parse(file);
  auto app = url::parse(table.at("app").get<std::string>());
  ASSERT_TRUE(app.has_value());
  ASSERT_FALSE(table.at("cases").empty());
  for (const auto& c : table.at("cases")) {
    const auto address = c.at("address").get<std::string>();
    auto page = url::parse(address);
    const bool inside = page && window::lies_within(*page, *app);
    EXPECT_EQ(inside, c.at("inside").get<bool>()) << address;
  }
}

}  // namespace
}  // namespace voomi
