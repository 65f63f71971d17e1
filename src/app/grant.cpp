#include "app/grant.hpp"

#include <array>

#include "app/config.hpp"

namespace voomi::app {

shell::Grant make_grant(const std::string& service_host) {
  const auto [host, port] = split_service_host(service_host);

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
