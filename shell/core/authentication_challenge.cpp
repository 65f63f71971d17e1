#include "authentication_challenge.hpp"

#include "page_dialogs.hpp"

namespace shell::detail {

std::string challenge_origin(std::string_view protocol, std::string_view host, std::int64_t port) {
  std::string origin;
  for (char c : protocol) origin += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  origin += "://";
  const bool bare_ipv6 = host.find(':') != std::string_view::npos && !host.starts_with('[');
  if (bare_ipv6) origin += '[';
  origin += host;
  if (bare_ipv6) origin += ']';
  const bool default_port = (origin.starts_with("https:") && port == 443) || (origin.starts_with("http:") && port == 80);
  if (port > 0 && !default_port) origin += ":" + std::to_string(port);
  return origin;
}

ChallengeAnswer challenge_answer(ChallengeMethod method, bool for_proxy, bool may_ask) {
  // The user's own proxy, and the server's certificate, are the system's to judge.
  if (for_proxy || method == ChallengeMethod::ServerTrust) return ChallengeAnswer::Default;
  if (method == ChallengeMethod::Password) return may_ask ? ChallengeAnswer::AskUser : ChallengeAnswer::WithoutCredentials;
  // Nothing the program could send: a server that also takes a password asks for it next.
  return ChallengeAnswer::NextMethod;
}

PasswordPromptText password_prompt_text(std::string_view origin, std::string_view realm) {
  PasswordPromptText text;
  text.message = "Sign in to " + script_dialog_title(origin, "");
  if (!realm.empty()) text.informative = "The site says: \u201c" + std::string(realm) + "\u201d";
  return text;
}

}  // namespace shell::detail
