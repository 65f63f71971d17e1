#include "engine_origin.hpp"

#include <gtest/gtest.h>

#include "page_dialogs.hpp"
#include "shell/command.hpp"

namespace shell::detail {
namespace {

TEST(EngineOrigin, TheLocalOriginIsRecognisedByItsSecurityOrigin) {
  auto origin = call_origin({"app", "localhost", 0, "app://localhost/index.html"});
  EXPECT_TRUE(origin.local);
  EXPECT_EQ(origin.url, "app://localhost/index.html");
}

TEST(EngineOrigin, ARemoteFrameKeepsItsAddressWhenItBelongsToItsOrigin) {
  auto origin = call_origin({"https", "voomi.app", 0, "https://voomi.app/app/week?x=1"});
  EXPECT_FALSE(origin.local);
  EXPECT_EQ(origin.url, "https://voomi.app/app/week?x=1");
  EXPECT_EQ(call_origin({"http", "localhost", 5173, "http://localhost:5173/"}).url, "http://localhost:5173/");
}

TEST(EngineOrigin, AnOpaqueOriginKeepsNoAddress) {
  // A sandboxed frame at an address the grant allows.
  auto origin = call_origin({"", "", 0, "https://voomi.app/app"});
  EXPECT_FALSE(origin.local);
  EXPECT_EQ(origin.url, "");
}

TEST(EngineOrigin, AnAddressOfAnotherOriginIsNotBelieved) {
  EXPECT_EQ(call_origin({"https", "evil.example", 0, "https://voomi.app/app"}).url, "");
  EXPECT_EQ(call_origin({"https", "voomi.app", 8443, "https://voomi.app/app"}).url, "");
  EXPECT_EQ(call_origin({"https", "voomi.app", 0, "https://voomi.app:8443/app"}).url, "");
  EXPECT_EQ(call_origin({"http", "voomi.app", 0, "https://voomi.app/app"}).url, "");
  // A document that inherited its origin.
  EXPECT_EQ(call_origin({"https", "voomi.app", 0, "about:blank"}).url, "");
}

TEST(EngineOrigin, TheSecurityOriginGoesAlongForAdmission) {
  EXPECT_EQ(call_origin({"app", "localhost", 0, "app://localhost/index.html"}).security_origin, "app://localhost");
  EXPECT_EQ(call_origin({"http", "localhost", 5173, "http://localhost:5173/"}).security_origin,
            "http://localhost:5173");
  EXPECT_EQ(call_origin({"", "", 0, "https://voomi.app/app"}).security_origin, "null");
  EXPECT_TRUE(call_origin({"https", "voomi.app", 0, "https://voomi.app/"}).current);
}

TEST(EngineOrigin, TheLocalSchemeOnAnotherHostIsNotLocal) {
  EXPECT_FALSE(call_origin({"app", "elsewhere", 0, "app://elsewhere/"}).local);
}

// The macOS layer titles a page's dialogs from the security origin as serialised here, by the
// platforms' one rule.
TEST(DialogTitle, TheFramesSecurityOriginNamesTheDialog) {
  struct Case {
    EngineOrigin origin;
    const char* title;
  };
  const Case cases[] = {
      {{"app", "localhost", 0, "app://localhost/index.html"}, "Voomi"},
      {{"https", "voomi.app", 0, "https://voomi.app/app/week"}, "voomi.app"},
      {{"https", "localhost", 47443, "https://localhost:47443/app"}, "localhost:47443"},
      {{"http", "localhost", 5173, "http://localhost:5173/"}, "http://localhost:5173"},
      // A sandboxed frame or a data: document, whatever its address says.
      {{"", "", 0, "https://voomi.app/app"}, "Page without an origin"},
      // The local scheme elsewhere, or on a port, is not the program.
      {{"app", "elsewhere", 0, "app://elsewhere/"}, "app://elsewhere"},
      {{"app", "localhost", 8080, "app://localhost:8080/"}, "app://localhost:8080"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(script_dialog_title(call_origin(c.origin).security_origin, "Voomi"), c.title) << c.origin.url;
}

}  // namespace
}  // namespace shell::detail
