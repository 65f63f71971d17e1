#include "window/external_links.hpp"

#include <gtest/gtest.h>

#include "app/config.hpp"
#include "fixture.hpp"
#include "url/url.hpp"

namespace voomi::testing {
namespace {

namespace st = shell::testing;
using window::NavigationRoute;

class OpenUrl : public ProgramTest {};

TEST_F(OpenUrl, OpensWebAndMailAddressesNormalised) {
  struct Case {
    const char* url;
    const char* opened;
  };
  const Case cases[] = {
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"HTTPS://Example.COM", "https://example.com/"},
      {"http://example.com:80/a/../b?q#f", "http://example.com/b?q#f"},
      {"https://voomi.app/app/week", "https://voomi.app/app/week"},  // the service's own pages too
  };
  for (const auto& c : cases) {
    st::recorder().opened.clear();
    EXPECT_EQ(invoke("open_url", std::string(R"({"url": ")") + c.url + "\"}"), shell::Reply(nullptr)) << c.url;
    EXPECT_EQ(st::recorder().opened, std::vector<std::string>{c.opened});
  }
}

TEST_F(OpenUrl, RefusesOtherSchemesAndBadAddresses) {
  struct Case {
    const char* url;
    const char* error;
  };
  const Case cases[] = {
      {"tel:+4912345", "Only web and mail links can be opened"},
      {"voomi://week", "Only web and mail links can be opened"},
      {"file:///etc/passwd", "Only web and mail links can be opened"},
      {"javascript:alert(1)", "Only web and mail links can be opened"},
      {"data:text/html,hi", "Only web and mail links can be opened"},
      {"/week", "relative URL without a base"},
      {"", "relative URL without a base"},
      {"https://", "empty host"},
      {"https://example.com:99999/", "invalid port number"},
      {"https://exa mple.com/", "invalid domain character"},
      {"https://[::1/", "invalid IPv6 address"},
      {"https://1.2.3.256/", "invalid IPv4 address"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of(invoke("open_url", std::string(R"({"url": ")") + c.url + "\"}")), c.error) << c.url;
  EXPECT_TRUE(st::recorder().opened.empty());
}

TEST_F(OpenUrl, TheOpenersFailureIsTheReply) {
  st::recorder().fail_open_url = "no handler for the address";
  EXPECT_EQ(error_of(invoke("open_url", R"({"url": "https://example.com"})")), "no handler for the address");
}

TEST(Navigation, RoutesByHostAndScheme) {
  struct Case {
    const char* target;
    NavigationRoute route;
  };
  const Case cases[] = {
      {"https://voomi.app/app/week", NavigationRoute::Stay},
      {"https://voomi.app/", NavigationRoute::Stay},
      {"https://voomi.app:8443/app", NavigationRoute::Stay},   // the port is not compared
      {"http://voomi.app/app", NavigationRoute::OpenOutside},  // plain http is not the app
      {"http://www.voomi.app:8443/", NavigationRoute::OpenOutside},
      {"https://www.voomi.app/pricing", NavigationRoute::Stay},
      {"https://WWW.Voomi.App/", NavigationRoute::Stay},
      {"https://beta.voomi.app/", NavigationRoute::OpenOutside},
      {"https://voomi.app.example.com/", NavigationRoute::OpenOutside},
      {"https://example.com/", NavigationRoute::OpenOutside},
      {"mailto:someone@example.com", NavigationRoute::OpenOutside},
      {"data:text/html,hi", NavigationRoute::OpenOutside},
      {"voomi://week", NavigationRoute::OpenOutside},
      {"app://localhost/index.html", NavigationRoute::Stay},
      {"file:///home/user/notes.html", NavigationRoute::Stay},
      {"about:blank", NavigationRoute::Stay},
  };
  for (const auto& c : cases)
    EXPECT_EQ(window::route_navigation(c.target, "https://voomi.app/app", "voomi.app"), c.route) << c.target;
  // The local variant: the service host carries a port, which plays no part.
  EXPECT_EQ(window::route_navigation("https://localhost:9999/", "https://localhost:47443/app", "localhost:47443"),
            NavigationRoute::Stay);
  // An application address that does not parse keeps nothing inside.
  EXPECT_EQ(window::route_navigation("https://voomi.app/app", "not a url", "voomi.app"), NavigationRoute::OpenOutside);
}

class Policies : public ProgramTest {};

TEST_F(Policies, CancelledNavigationsAndNewWindowsHandOverWebAndMailAddressesOnly) {
  const auto& options = st::recorder().windows.at("main").options;
  EXPECT_EQ(options.on_navigation("https://Example.com/a b"), shell::NavigationDecision::Cancel);
  EXPECT_EQ(options.on_navigation("https://voomi.app/app/month"), shell::NavigationDecision::Allow);
  EXPECT_EQ(options.on_navigation("http://voomi.app/app/month"), shell::NavigationDecision::Cancel);
  options.on_new_window("https://voomi.app/app/week");
  options.on_new_window("MAILTO:a@example.com");
  // Whatever else a page (or a frame in it) asks for is cancelled and goes nowhere.
  const char* refused[] = {"x-evil://attacker/run?x=1",
                           "sftp://attacker.example/payload",
                           "ghelp:///etc/passwd",
                           "data:text/html,<script>alert(1)</script>",
                           "javascript:alert(1)",
                           "tel:+4912345",
                           "voomi://week",
                           "smb://server/share",
                           "not a url"};
  for (const char* target : refused) {
    EXPECT_EQ(options.on_navigation(target), shell::NavigationDecision::Cancel) << target;
    options.on_new_window(target);
  }
  options.on_new_window("FILE:///home/user/run-me.desktop");  // a new window of a local file neither
  EXPECT_EQ(st::recorder().opened, (std::vector<std::string>{"https://example.com/a%20b", "http://voomi.app/app/month",
                                                             "https://voomi.app/app/week", "mailto:a@example.com"}));

  st::recorder().fail_open_url = "refused";
  EXPECT_EQ(options.on_navigation("https://example.com/"), shell::NavigationDecision::Cancel)
      << "a failure to open changes nothing";
}

// A link the user opens from the page's context menu goes where a navigation to it would go, and
// never to a page the window shows only as the program's own.
TEST_F(Policies, ContextMenuLinksOpenWhereTheirNavigationWould) {
  using shell::LinkOpening;
  const auto& options = st::recorder().windows.at("main").options;
  ASSERT_TRUE(options.link_opening);
  struct Case {
    const char* link;
    LinkOpening opening;
  };
  const Case cases[] = {
      {"https://voomi.app/app/week", LinkOpening::InWindow},
      {"https://www.voomi.app/pricing", LinkOpening::InWindow},
      {"http://voomi.app/app/week", LinkOpening::Outside},  // plain http leaves, as its navigation does
      {"https://example.com/a", LinkOpening::Outside},
      {"MAILTO:someone@example.com", LinkOpening::Outside},
      {"app://localhost/index.html", LinkOpening::Nowhere},
      {"file:///home/user/.ssh/id_rsa", LinkOpening::Nowhere},
      {"about:blank", LinkOpening::Nowhere},
      {"javascript:alert(1)", LinkOpening::Nowhere},
      {"tel:+4912345", LinkOpening::Nowhere},
      {"voomi://week", LinkOpening::Nowhere},
      {"data:text/html,hi", LinkOpening::Nowhere},
      {"not a url", LinkOpening::Nowhere},
  };
  for (const auto& c : cases) EXPECT_EQ(options.link_opening(c.link), c.opening) << c.link;
  EXPECT_TRUE(st::recorder().opened.empty()) << "asking opens nothing";
}

TEST(Passwords, OnlyTheAppsOwnOriginsMayAskForThem) {
  // The compiled-in addresses of the unit tests' build.
  const auto& config = *app::config();
  const auto app = url::parse(config.app_url);
  ASSERT_TRUE(app);
  EXPECT_TRUE(window::may_ask_for_password(app->origin()));
  EXPECT_TRUE(window::may_ask_for_password(url::parse(config.support_url)->origin()));
  const std::string host = app->hostname();
  const std::string refused[] = {
      "http://" + host, "https://" + host + ":1", "https://www." + host + ".example", "https://example.com", "null", "",
      "not an origin"};
  for (const auto& origin : refused) EXPECT_FALSE(window::may_ask_for_password(origin)) << origin;
}

// Mail programs have attached local files named in a mailto: address; the desktop never gets such a
// request from the program, whichever way the address left the page.
TEST(MailAddresses, LeaveWithoutAttachmentRequests) {
  struct Case {
    const char* address;
    const char* handed_over;
  };
  const Case cases[] = {
      {"mailto:a@example.com?attach=/etc/passwd", "mailto:a@example.com"},
      {"mailto:a@example.com?subject=Hi&attach=/etc/passwd&body=x", "mailto:a@example.com?subject=Hi&body=x"},
      {"mailto:a@example.com?ATTACHMENT=~/.ssh/id_rsa&subject=Hi", "mailto:a@example.com?subject=Hi"},
      {"mailto:a@example.com?subject=Hi&Attach=a&attachment=b&AtTaCh=c", "mailto:a@example.com?subject=Hi"},
      {"mailto:a@example.com?%61ttach=/etc/passwd&cc=b@example.com", "mailto:a@example.com?cc=b@example.com"},
      {"mailto:a@example.com?subject=x;attach=/etc/passwd", "mailto:a@example.com?subject=x"},
      {"mailto:a@example.com?subject=x#&attach=/etc/passwd", "mailto:a@example.com?subject=x#"},
      // The fragment stays a fragment, also when the query goes.
      {"mailto:a@example.com?attach=x#subject=hi", "mailto:a@example.com#subject=hi"},
      {"mailto:a@example.com?attach=x&cc=b@example.com#subject=hi;attach=y&body=z",
       "mailto:a@example.com?cc=b@example.com#subject=hi&body=z"},
      {"MAILTO:a@example.com?attach", "MAILTO:a@example.com"},
      {"mailto:?to=a@example.com&attach=/etc/passwd", "mailto:?to=a@example.com"},
      // Nothing else changes, not even spelling the parser would normalise.
      {"mailto:a@example.com?subject=Hello%20there&body=attach%3D%2Fetc",
       "mailto:a@example.com?subject=Hello%20there&body=attach%3D%2Fetc"},
      {"mailto:a@example.com?subject=attachment&attached=1", "mailto:a@example.com?subject=attachment&attached=1"},
      {"mailto:A@Example.com?subject=a&&b", "mailto:A@Example.com?subject=a&&b"},
      {"https://example.com/?attach=/etc/passwd", "https://example.com/?attach=/etc/passwd"},  // not mail
  };
  for (const auto& c : cases) EXPECT_EQ(window::without_attachments(c.address), c.handed_over) << c.address;
}

TEST_F(Policies, MailAddressesLeaveWithoutAttachmentsByEveryWay) {
  const auto& options = st::recorder().windows.at("main").options;
  EXPECT_EQ(options.on_navigation("mailto:a@example.com?attach=/etc/passwd&subject=Hi"),
            shell::NavigationDecision::Cancel);
  options.on_new_window("mailto:a@example.com?Attachment=/etc/passwd");
  EXPECT_EQ(invoke("open_url", R"({"url": "mailto:a@example.com?subject=Hi&attach=/etc/passwd"})"),
            shell::Reply(nullptr));
  EXPECT_EQ(st::recorder().opened, (std::vector<std::string>{"mailto:a@example.com?subject=Hi", "mailto:a@example.com",
                                                             "mailto:a@example.com?subject=Hi"}));
}

}  // namespace
}  // namespace voomi::testing
