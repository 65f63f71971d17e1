#include "protocol.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace shell::gtk::bridge;
using namespace std::string_literals;

// What the web process writes is what the program reads, byte for byte: NULs, bytes that are not
// UTF-8, empty fields, and lengths that need every byte of their four.
TEST(BridgeProtocol, ACallCrossesUnaltered) {
  const std::string name_with_nul = "open_url\0ignored"s, raw = "\0\1\xff"s, long_payload(70000, '\xff'),
                    long_address(300, 'a');
  const Call cases[] = {
      {kNameIsText | kCurrentDocument, name_with_nul, R"({"url":"https://example.com/a"})", "https://voomi.app/app",
       "https://voomi.app"},
      {kRawPayload, "schedule_notifications", raw, "", ""},
      {0, "", "", "", ""},
      {kNameIsText, "set_tray", long_payload, long_address, "null"},
  };
  for (const Call& call : cases) {
    const std::string bytes = write_call(call);
    const auto read = read_call(bytes);
    ASSERT_TRUE(read) << call.name;
    EXPECT_EQ(read->flags, call.flags);
    EXPECT_EQ(read->name, call.name);
    EXPECT_EQ(read->payload, call.payload);
    EXPECT_EQ(read->address, call.address);
    EXPECT_EQ(read->origin, call.origin);
  }
}

// Bytes that are not a whole call are refused, never read past their end.
TEST(BridgeProtocol, APartOfACallIsNoCall) {
  const std::string whole = write_call({kNameIsText, "open_url", "{}", "https://voomi.app/app", "https://voomi.app"});
  for (std::size_t length = 0; length < whole.size(); ++length)
    EXPECT_FALSE(read_call(std::string_view(whole).substr(0, length))) << length;
  EXPECT_FALSE(read_call(whole + "x")) << "a byte after the last field";
  std::string overlong = whole;
  overlong[1] = '\xff';  // the name's length runs past the end
  EXPECT_FALSE(read_call(overlong));
}

TEST(BridgeProtocol, AReplySaysWhetherTheCallSucceeded) {
  const std::string succeeded = write_reply(true, "null");
  const auto ok = read_reply(succeeded);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->ok);
  EXPECT_EQ(ok->json, "null");
  const std::string refused = write_reply(false, R"("Command a\u0000b not allowed by ACL")");
  const auto failed = read_reply(refused);
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->json, R"("Command a\u0000b not allowed by ACL")");
  EXPECT_FALSE(read_reply(""));
  EXPECT_FALSE(read_reply("\2null"));
}

}  // namespace
