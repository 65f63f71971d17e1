#pragma once
// How a window answers an HTTP authentication challenge, for platform layers whose engine leaves
// the answer to the program (WKWebView shows no password dialog of its own). Only the pages the
// window shows itself may ask the user for a password; every other challenge (a frame of another
// site, another port of the service's host, plain http) goes on without credentials, so that the
// server's own refusal shows. Platform-free, so that the rule is tested everywhere.

#include <cstdint>
#include <string>
#include <string_view>

namespace shell::detail {

enum class ChallengeMethod {
  ServerTrust,  // the server's certificate chain
  Password,     // a user name and password (Basic, Digest, NTLM)
  Other,        // a client certificate, Kerberos, anything else
};

enum class ChallengeAnswer {
  Default,             // the system's own handling: certificate checks, the user's proxy
  AskUser,             // the password sheet
  WithoutCredentials,  // the load goes on without; the server's refusal shows
  NextMethod,          // this method is declined unanswered; the server's next one, if any, is asked
};

// The security origin of a protection space ("https://host[:port]"), as the window's
// authentication policy takes it, serialised as the URL Standard does: an IPv6 address bracketed,
// the scheme's default port (and no port, 0 or less) left out.
std::string challenge_origin(std::string_view protocol, std::string_view host, std::int64_t port);

// `may_ask`: the window's authentication policy allows the challenge's origin.
ChallengeAnswer challenge_answer(ChallengeMethod method, bool for_proxy, bool may_ask);

// What the password sheet says: who asks, named by the challenge's origin by the rule of the
// page's dialogs (the host of an https origin), and what the server calls the protected area (its
// realm), shown as text. (The program's own pages never ask.)
struct PasswordPromptText {
  std::string message;
  std::string informative;
};
PasswordPromptText password_prompt_text(std::string_view origin, std::string_view realm);

}  // namespace shell::detail
