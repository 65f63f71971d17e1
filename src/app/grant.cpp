#include "app/grant.hpp"

#include <array>

namespace voomi::app {

shell::Grant make_grant(const std::string& service_host) {
  auto colon = service_host.find(':');
  std::string host = service_host.substr(0, colon);
  std::string port = colon == std::string::npos ? "" : service_host.substr(colon + 1);

  const std::vector<std::string> windows = {"main"};
  const std::vector<shell::GrantEntry> entries = {
      {std::nullopt, windows, {}},
      {shell::RemotePattern{"https", host, port, "/*"}, windows, {}},
      {shell::RemotePattern{"https", "www." + host, port, "/*"}, windows, {}},
      {shell::RemotePattern{"http", "localhost", "*", "/*"}, windows, {}},
  };
  static constexpr std::array<const char*, 4> kCommands = {"open_url", "schedule_notifications", "set_tray",
                                                           "sign_in_with_browser"};
  shell::Grant grant;
  for (const char* command : kCommands) grant.allow[command] = entries;
  return grant;
}

}  // namespace voomi::app
