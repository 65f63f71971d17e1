#include "window/embedded_files.hpp"

#include "app/config.hpp"
#include "compress/gzip.hpp"

namespace voomi::window {

std::optional<shell::Asset> find_embedded(std::span<const EmbeddedEntry> entries, std::string_view key) {
  for (const auto& entry : entries) {
    if (entry.key != key) continue;
    auto bytes = gz::gunzip(entry.compressed);
    if (!bytes || bytes->size() != entry.size) return std::nullopt;
    return shell::Asset{std::move(*bytes), std::string(entry.content_type)};
  }
  return std::nullopt;
}

}  // namespace voomi::window

namespace voomi::app {

std::optional<shell::Asset> embedded_file(std::string_view key) {
  return window::find_embedded(window::embedded_entries(), key);
}

}  // namespace voomi::app
