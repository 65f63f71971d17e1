#include "window/commands.hpp"

#include <functional>
#include <map>

#include "navigation/tray.hpp"
#include "reminders/reminders.hpp"
#include "web_auth/sign_in.hpp"
#include "window/decoding.hpp"
#include "window/external_links.hpp"

namespace voomi::window {

namespace {

using Command = std::function<shell::Reply(shell::AppHandle, const shell::CommandCall&)>;

shell::Reply open_url_command(shell::AppHandle app, const shell::CommandCall& call) {
  auto url = argument(call, "url", decode_string);
  if (!url) return std::unexpected(url.error());
  return open_url(app, *url);
}

shell::Reply sign_in_command(shell::AppHandle app, const shell::CommandCall& call) {
  auto url = argument(call, "url", decode_string);
  if (!url) return std::unexpected(url.error());
  return web_auth::sign_in_with_browser(app, *url);
}

shell::Reply schedule_notifications_command(shell::AppHandle app, const shell::CommandCall& call) {
  // The store is always there: start-up places it before the loop runs.
  auto store = app.state<reminders::Reminders>();
  auto items = argument(call, "items", decode_scheduled_list);
  if (!items) return std::unexpected(items.error());
  if (store) store->replace(std::move(*items));
  return nullptr;
}

shell::Reply set_tray_command(shell::AppHandle app, const shell::CommandCall& call) {
  auto menu = argument(call, "menu", decode_tray_menu);
  if (!menu) return std::unexpected(menu.error());
  return navigation::set_tray(app, *menu);
}

const std::map<std::string, Command, std::less<>>& commands() {
  static const std::map<std::string, Command, std::less<>> table = {
      {"open_url", open_url_command},
      {"sign_in_with_browser", sign_in_command},
      {"schedule_notifications", schedule_notifications_command},
      {"set_tray", set_tray_command},
  };
  return table;
}

}  // namespace

std::optional<shell::Reply> handle_command(shell::AppHandle app, const shell::CommandCall& call) {
  auto it = commands().find(call.name);
  if (it == commands().end()) return std::nullopt;
  return it->second(app, call);
}

}  // namespace voomi::window
