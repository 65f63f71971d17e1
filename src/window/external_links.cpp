#include "window/external_links.hpp"

#include "app/config.hpp"
#include "url/url.hpp"
#include "shell/command.hpp"

namespace voomi::window {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A header field's name as a mail program reads it: percent-decoded, trimmed, in lower case.
std::string field_name(std::string_view field) {
  std::string_view raw = field.substr(0, field.find('='));
  std::string name;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 && hex_value(raw[i + 2]) >= 0) {
      name += static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2]));
      i += 2;
    } else {
      name += raw[i];
    }
  }
  auto first = name.find_first_not_of(" \t\r\n");
  auto last = name.find_last_not_of(" \t\r\n");
  name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
  for (auto& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name;
}

}  // namespace

std::string without_attachments(std::string_view address) {
  auto parsed = url::parse(address);
  if (!parsed || parsed->scheme() != "mailto") return std::string(address);
  const auto query = address.find('?');
  if (query == std::string_view::npos) return std::string(address);
  // Fields are split wherever a mail program might split them (& and ;, and the fragment's #).
  // The query and each part after a # are written back with what they keep, each behind its own
  // mark: a field of the fragment never moves into the query. A query left empty goes; a fragment
  // stays, empty or not.
  std::string out(address.substr(0, query));
  std::string part;  // the fields kept of the part being read
  char opener = '?';
  bool dropped = false;
  auto end_part = [&] {
    if (opener == '#' || !part.empty()) out += opener + part;
    part.clear();
  };
  std::size_t start = query + 1;
  char separator = 0;  // the one before the field being read, none at the start of a part
  while (true) {
    auto end = address.find_first_of("&;#", start);
    if (end == std::string_view::npos) end = address.size();
    std::string_view field = address.substr(start, end - start);
    auto name = field_name(field);
    if (name == "attach" || name == "attachment") {
      dropped = true;
    } else {
      if (separator && !part.empty()) part += separator;
      part += field;
    }
    if (end == address.size()) break;
    separator = address[end];
    if (separator == '#') {
      end_part();
      opener = '#';
      separator = 0;
    }
    start = end + 1;
  }
  end_part();
  return dropped ? out : std::string(address);
}

shell::Status open_externally(shell::AppHandle app, const std::string& url) {
  return app.opener().open_url(without_attachments(url));
}

std::expected<std::string, std::string> external_form(std::string_view address) {
  auto parsed = url::parse(address);
  if (!parsed) return std::unexpected(std::string(url::message(parsed.error())));
  auto scheme = parsed->scheme();
  if (scheme != "http" && scheme != "https" && scheme != "mailto")
    return std::unexpected(std::string("Only web and mail links can be opened"));
  return parsed->href();
}

shell::Reply open_url(shell::AppHandle app, const std::string& url) {
  auto form = external_form(url);
  if (!form) return std::unexpected(form.error());
  if (auto opened = open_externally(app, *form); !opened) return std::unexpected(opened.error().message);
  return nullptr;
}

NavigationRoute route_navigation(std::string_view target, std::string_view app_url, std::string_view service_host) {
  auto app = url::parse(app_url);
  if (!app) return NavigationRoute::OpenOutside;
  auto parsed = url::parse(target);
  if (!parsed) return NavigationRoute::OpenOutside;
  auto scheme = parsed->scheme();
  // Plain http, even of the app's own hosts, would show their pages unprotected: it leaves.
  if (scheme == "https") {
    const std::string host = parsed->hostname();
    const std::string service = app::split_service_host(service_host).name;
    if (host == app->hostname() || host == service || host == "www." + service) return NavigationRoute::Stay;
    return NavigationRoute::OpenOutside;
  }
  if (scheme == shell::kLocalScheme || scheme == shell::kFileScheme || scheme == "about") return NavigationRoute::Stay;
  return NavigationRoute::OpenOutside;
}

bool shows_in_window(std::string_view target) {
  const auto& config = *app::config();
  return route_navigation(target, config.app_url, config.service_host) == NavigationRoute::Stay;
}

shell::LinkOpening link_opening(std::string_view target) {
  auto parsed = url::parse(target);
  if (!parsed) return shell::LinkOpening::Nowhere;
  if (shows_in_window(target))
    return parsed->scheme() == "https" ? shell::LinkOpening::InWindow : shell::LinkOpening::Nowhere;
  return external_form(target) ? shell::LinkOpening::Outside : shell::LinkOpening::Nowhere;
}

bool may_ask_for_password(std::string_view origin) {
  auto asked = url::parse(origin);
  if (!asked || asked->origin() == "null") return false;
  const auto& config = *app::config();
  for (const auto& own : {config.app_url, config.site_url, config.support_url})
    if (auto parsed = url::parse(own); parsed && parsed->origin() == asked->origin()) return true;
  return false;
}

shell::NavigationDecision navigation_policy(shell::AppHandle app, const std::string& target) {
  if (shows_in_window(target)) return shell::NavigationDecision::Allow;
  if (auto form = external_form(target)) (void)open_externally(app, *form);
  return shell::NavigationDecision::Cancel;
}

// A new window may be asked for by any frame of the page (the engine does not say which); a
// click on a _blank link in an embedded frame is the user asking for that page, whose place is
// the browser. No other scheme leaves from here: not a local file, nor a handler's own scheme.
void new_window_policy(shell::AppHandle app, const std::string& target) {
  if (auto form = external_form(target)) (void)open_externally(app, *form);
}

}  // namespace voomi::window
