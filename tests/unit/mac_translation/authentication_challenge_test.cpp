#include "authentication_challenge.hpp"

#include <gtest/gtest.h>

namespace shell::detail {
namespace {

TEST(AuthenticationChallenge, AProtectionSpaceIsNamedByItsOrigin) {
  EXPECT_EQ(challenge_origin("https", "voomi.app", 443), "https://voomi.app");
  EXPECT_EQ(challenge_origin("HTTPS", "voomi.app", 8443), "https://voomi.app:8443");
  EXPECT_EQ(challenge_origin("http", "localhost", 80), "http://localhost");
  EXPECT_EQ(challenge_origin("http", "localhost", 443), "http://localhost:443");
  EXPECT_EQ(challenge_origin("http", "localhost", 0), "http://localhost");
  EXPECT_EQ(challenge_origin("https", "::1", 47443), "https://[::1]:47443");
  EXPECT_EQ(challenge_origin("https", "[::1]", -1), "https://[::1]");
}

TEST(AuthenticationChallenge, OnlyTheWindowsOwnPagesAskForAPassword) {
  using enum ChallengeMethod;
  using enum ChallengeAnswer;
  EXPECT_EQ(challenge_answer(Password, false, true), AskUser);
  EXPECT_EQ(challenge_answer(Password, false, false), WithoutCredentials);
  // A client certificate or Kerberos: nothing is sent, for any origin; a password may follow.
  EXPECT_EQ(challenge_answer(Other, false, true), NextMethod);
  EXPECT_EQ(challenge_answer(Other, false, false), NextMethod);
  // The system's own: the certificate check, and the user's proxy.
  EXPECT_EQ(challenge_answer(ServerTrust, false, false), Default);
  EXPECT_EQ(challenge_answer(Password, true, false), Default);
}

TEST(AuthenticationChallenge, ThePasswordSheetNamesTheOriginAndShowsTheRealmAsText) {
  auto text = password_prompt_text("https://voomi.app", "Voomi <b>staff</b>");
  EXPECT_EQ(text.message, "Sign in to voomi.app");
  EXPECT_EQ(text.informative, "The site says: \u201cVoomi <b>staff</b>\u201d");
  EXPECT_EQ(password_prompt_text("https://voomi.app:8443", "").message, "Sign in to voomi.app:8443");
  EXPECT_EQ(password_prompt_text("https://voomi.app", "").informative, "");
}

}  // namespace
}  // namespace shell::detail
