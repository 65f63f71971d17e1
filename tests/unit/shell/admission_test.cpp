#include "admission.hpp"

#include <gtest/gtest.h>

#include "app/grant.hpp"

namespace {

using shell::CommandCall;

CommandCall call_from(const std::string& address, std::string command = "set_tray", std::string window = "main") {
  CommandCall call;
  call.name = std::move(command);
  call.window = window;
  call.webview = window;
  call.origin.local = address == "local";
  call.origin.url = call.origin.local ? "app://localhost/index.html" : address;
  return call;
}

struct Case {
  const char* address;
  const char* command;
  const char* window;
  bool admitted;
};

void check(const shell::Grant& grant, std::initializer_list<Case> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(shell::detail::admitted(grant, call_from(c.address, c.command, c.window)), c.admitted)
        << c.command << " from " << c.address << " in " << c.window;
}

TEST(Admission, ProductGrant) {
  check(voomi::app::make_grant("voomi.app"),
        {
            {"local", "open_url", "main", true},
            {"local", "schedule_notifications", "main", true},
            {"local", "sign_in_with_browser", "main", true},
            {"https://voomi.app/app", "set_tray", "main", true},
            {"https://voomi.app/blog/post", "set_tray", "main", true},  // any path
            {"https://voomi.app:443/app", "set_tray", "main", true},    // the default port, written out
            {"https://www.voomi.app/app", "set_tray", "main", true},
            {"https://VOOMI.app/app?q=1#top", "set_tray", "main", true},  // query and fragment ignored
            {"http://localhost:5173/app", "set_tray", "main", true},
            {"http://localhost/", "open_url", "main", true},
            {"http://voomi.app/app", "set_tray", "main", false},        // plain http
            {"https://beta.voomi.app/app", "set_tray", "main", false},  // another subdomain
            {"https://voomi.app:8443/app", "set_tray", "main", false},  // a non-default port
            {"https://www.voomi.app:8443/", "set_tray", "main", false},
            {"https://voomi.app.evil.example/app", "set_tray", "main", false},
            {"https://localhost:5173/app", "set_tray", "main", false},
            {"http://127.0.0.1:5173/app", "set_tray", "main", false},
            {"app://localhost/index.html", "set_tray", "main", false},  // claims local, but is not
            {"not a url", "set_tray", "main", false},
            {"local", "set_tray", "settings", false},
            {"local", "set_tray", "Main", false},
            {"https://voomi.app/app", "set_tray", "main2", false},
            {"local", "Set_tray", "main", false},
            {"local", "plugin:opener|open_url", "main", false},
            {"local", "plugin:window|close", "main", false},
            {"local", "", "main", false},
        });
}

TEST(Admission, LocalVariantCarriesItsPort) {
  check(voomi::app::make_grant("localhost:47443"), {
                                                       {"https://localhost:47443/app", "open_url", "main", true},
                                                       {"https://www.localhost:47443/app", "open_url", "main", true},
                                                       {"https://localhost/app", "open_url", "main", false},
                                                       {"https://localhost:47444/app", "open_url", "main", false},
                                                       {"http://localhost:47444/app", "open_url", "main", true},
                                                   });
}

TEST(Admission, DenyWinsOverAllow) {
  auto grant = voomi::app::make_grant("voomi.app");
  grant.deny["open_url"] = {{std::nullopt, {"main"}, {}}};
  EXPECT_FALSE(shell::detail::admitted(grant, call_from("local", "open_url")));
  EXPECT_TRUE(shell::detail::admitted(grant, call_from("https://voomi.app/app", "open_url")));
}

TEST(Admission, WebViewPatternAlsoAdmits) {
  shell::Grant grant;
  grant.allow["open_url"] = {{std::nullopt, {}, {"main*"}}};
  auto call = call_from("local", "open_url", "other");
  call.webview = "main-view";
  EXPECT_TRUE(shell::detail::admitted(grant, call));
}

}  // namespace
