#include "admission.hpp"

#include <gtest/gtest.h>

#include "app/grant.hpp"
#include "url/url.hpp"
#include "shell/command.hpp"

namespace {

using shell::CommandCall;

CommandCall call_from(const std::string& address, std::string command = "set_tray", std::string window = "main") {
  CommandCall call;
  call.name = std::move(command);
  call.window = window;
  call.webview = window;
  // The security origin an engine gives the document at that address.
  auto parsed = url::parse(address);
  call.origin = address == "local" ? shell::detail::call_origin("app://localhost/index.html", "app://localhost", true)
                                   : shell::detail::call_origin(address, parsed ? parsed->origin() : "null", true);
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

// What the engine says of the calling document counts, not only its address: a sandboxed
// document has an opaque origin, a document whose origin is not its address's own (about:blank,
// srcdoc, blob:) speaks for no address, and a document that has gone speaks for nothing.
TEST(Admission, TheDocumentsOwnOriginAndPresence) {
  const auto grant = voomi::app::make_grant("voomi.app");
  struct DocumentCase {
    const char* what;
    const char* url;
    const char* security_origin;
    bool current;
    bool admitted;
  };
  const DocumentCase cases[] = {
      {"an app page", "https://voomi.app/app", "https://voomi.app", true, true},
      {"after pushState in the same origin", "https://voomi.app/app/week", "https://voomi.app", true, true},
      {"the startup page", "app://localhost/index.html", "app://localhost", true, true},
      {"a sandboxed app page", "https://voomi.app/app", "null", true, false},
      {"a sandboxed startup page", "app://localhost/index.html", "null", true, false},
      {"no origin reported", "https://voomi.app/app", "", true, false},
      {"a document that has gone", "https://voomi.app/app", "https://voomi.app", false, false},
      {"the startup page, gone", "app://localhost/index.html", "app://localhost", false, false},
      {"about:blank of an app page", "about:blank", "https://voomi.app", true, false},
      {"srcdoc of an app page", "about:srcdoc", "https://voomi.app", true, false},
      {"a blob document of the app", "blob:https://voomi.app/3f2c", "https://voomi.app", true, false},
      {"an address outside its origin", "https://voomi.app/app", "https://evil.example", true, false},
      {"another origin at the local address", "app://localhost/index.html", "https://evil.example", true, false},
  };
  for (const auto& c : cases) {
    auto call = call_from("local", "open_url");
    call.origin = shell::detail::call_origin(c.url, c.security_origin, c.current);
    EXPECT_EQ(shell::detail::admitted(grant, call), c.admitted) << c.what;
  }
  // A producer that says "local" without the local origin is not believed.
  auto claimed = call_from("local", "open_url");
  claimed.origin.security_origin = "https://evil.example";
  EXPECT_FALSE(shell::detail::admitted(grant, claimed));
}

TEST(Admission, ANameThatIsNotTextIsRefused) {
  const auto grant = voomi::app::make_grant("voomi.app");
  auto call = call_from("local", "open_url");
  EXPECT_TRUE(shell::detail::admitted(grant, call));
  call.name_is_text = false;  // the page's name had a lone surrogate
  EXPECT_FALSE(shell::detail::admitted(grant, call));
  call = call_from("local", std::string("open_url\0ignored", 16));
  EXPECT_FALSE(shell::detail::admitted(grant, call));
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
