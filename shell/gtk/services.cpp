#include "services.hpp"

namespace shell::gtk {

Status GioOpener::open_url(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    std::string message = error ? error->message : "the address could not be opened";
    g_clear_error(&error);
    return fail(message);
  }
  return {};
}

Result<std::optional<std::vector<std::string>>> DeepLinkStore::current() {
  std::lock_guard lock(mutex_);
  return current_;
}

void DeepLinkStore::on_open_url(Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
}

void DeepLinkStore::deliver(std::vector<std::string> urls) {
  std::vector<Handler> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = handlers_;
  }
  for (const auto& handler : handlers) handler(urls);
  record(std::move(urls));
}

void DeepLinkStore::record(std::vector<std::string> urls) {
  std::lock_guard lock(mutex_);
  current_ = std::move(urls);
}

}  // namespace shell::gtk
