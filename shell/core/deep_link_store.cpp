#include "deep_link_store.hpp"

#include <algorithm>

#include "url/url.hpp"

namespace shell::detail {

namespace {

std::string lower(std::string text) {
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

DeepLinkStore::DeepLinkStore(std::vector<std::string> schemes) {
  for (auto& scheme : schemes) schemes_.push_back(lower(std::move(scheme)));
}

Result<std::optional<std::vector<std::string>>> DeepLinkStore::current() {
  std::lock_guard lock(mutex_);
  return current_;
}

void DeepLinkStore::on_open_url(Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
}

void DeepLinkStore::deliver(const std::vector<std::string>& urls) {
  std::vector<std::string> links;
  for (const auto& text : urls) {
    auto parsed = url::parse(text);
    if (!parsed) return;
    if (std::find(schemes_.begin(), schemes_.end(), parsed->scheme()) != schemes_.end()) links.push_back(text);
  }
  if (links.empty()) return;
  std::vector<Handler> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = handlers_;
  }
  for (const auto& handler : handlers) handler(links);
  std::lock_guard lock(mutex_);
  current_ = std::move(links);
}

}  // namespace shell::detail
