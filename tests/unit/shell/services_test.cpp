// Services come up from what was registered, in that order; what was not registered fails.

#include <gtest/gtest.h>

#include "shell/builder.hpp"
#include "shell/testing/recorder.hpp"

namespace {

namespace st = shell::testing;

TEST(Services, ComeUpFromTheirRegistrationsInOrder) {
  shell::Builder builder;
  builder.service(shell::OpenerService{}).service(shell::DeepLinkService{{"voomi", "Voomi-Beta"}});
  auto app = builder.build(shell::Context{});
  ASSERT_TRUE(app) << app.error().message;
  EXPECT_EQ(st::recorder().log, (std::vector<std::string>{"build", "opener.start", "deep-link.schemes voomi Voomi-Beta"}));
  auto handle = app->handle();
  EXPECT_TRUE(handle.opener().open_url("https://example.com/"));

  // The store keeps to its schemes, in any letter case, and keeps the order of the event.
  std::vector<std::vector<std::string>> told;
  handle.deep_links().on_open_url([&](const std::vector<std::string>& urls) { told.push_back(urls); });
  st::open_links({"VOOMI://a", "https://example.com/", "voomi-beta:b", "voomix://c"});
  st::open_links({"https://example.com/only"});     // nothing of the schemes: no event
  st::open_links({"voomi://d", "no scheme here"});  // not a list of addresses: dropped whole
  EXPECT_EQ(told, (std::vector<std::vector<std::string>>{{"VOOMI://a", "voomi-beta:b"}}));
  auto current = handle.deep_links().current();
  ASSERT_TRUE(current);
  EXPECT_EQ(*current, (std::optional<std::vector<std::string>>{{"VOOMI://a", "voomi-beta:b"}}));

  // Not registered: every request fails, and nothing reaches the platform.
  EXPECT_EQ(handle.notifications().show("t", "b").error().message, "the notification service is not registered");
  EXPECT_TRUE(st::recorder().notifications.empty());
}

TEST(Services, UnregisteredDeepLinksAndOpenerFail) {
  auto app = shell::Builder().build(shell::Context{});
  ASSERT_TRUE(app);
  auto handle = app->handle();
  EXPECT_EQ(handle.opener().open_url("https://example.com/").error().message, "the URL opener is not registered");
  EXPECT_TRUE(st::recorder().opened.empty());
  EXPECT_EQ(handle.deep_links().current().error().message, "the deep-link service is not registered");
  EXPECT_EQ(
      handle.web_authentication().start({"https://voomi.app/login", "voomi", "main", false}, nullptr).error().message,
      "web authentication is not available on this platform");
}

TEST(Services, OneRegisteredTwiceFailsTheBuild) {
  shell::Builder builder;
  builder.service(shell::DeepLinkService{{"voomi"}}).service(shell::DeepLinkService{{"other"}});
  auto app = builder.build(shell::Context{});
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().message, "the deep-link service is registered twice");
}

}  // namespace
