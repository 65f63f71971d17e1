#include "window/embedded_files.hpp"

#include <algorithm>

#include "app/config.hpp"
#include "compress/gzip.hpp"

namespace voomi::window {

std::optional<shell::Asset> find_embedded(std::span<const EmbeddedEntry> entries, std::string_view key) {
  for (const auto& entry : entries) {
    if (entry.key != key) continue;
    auto bytes = entry.gzipped ? gz::gunzip(entry.stored)
                               : std::optional(std::vector<std::uint8_t>(entry.stored.begin(), entry.stored.end()));
    if (!bytes || bytes->size() != entry.size) return std::nullopt;
    return shell::Asset{std::move(*bytes), std::string(entry.content_type)};
  }
  return std::nullopt;
}

std::vector<std::uint8_t> window_icon() {
  auto icon = find_embedded(embedded_entries(), "/icons/32x32.png");
  return icon ? std::move(icon->bytes) : std::vector<std::uint8_t>{};
}

std::vector<std::vector<std::uint8_t>> window_icons() {
  // The 128-pixel one is the startup page's icon, the same drawing.
  static constexpr std::string_view kKeys[] = {"/icons/16x16.png", "/icons/24x24.png", "/icons/32x32.png",
                                               "/icons/48x48.png", "/icons/64x64.png", "/icon.png"};
  std::vector<std::vector<std::uint8_t>> icons;
  for (auto key : kKeys)
    if (auto icon = find_embedded(embedded_entries(), key)) icons.push_back(std::move(icon->bytes));
  return icons;
}

std::vector<std::uint8_t> tray_image() {
  auto image = find_embedded(embedded_entries(), "/icons/tray.png");
  return image ? std::move(image->bytes) : std::vector<std::uint8_t>{};
}

}  // namespace voomi::window

namespace voomi::app {

std::optional<shell::Asset> embedded_file(std::string_view key) {
  auto entries = window::embedded_entries();
  auto served = std::find_if(entries.begin(), entries.end(),
                             [&](const window::EmbeddedEntry& entry) { return entry.served && entry.key == key; });
  if (served == entries.end()) return std::nullopt;
  return window::find_embedded(std::span(served, 1), key);
}

}  // namespace voomi::app
