#pragma once
// The files compiled into the executable: the startup page's, served under the local origin, and
// the program's own images. Text is stored gzip-compressed; a PNG as it is (it is compressed
// already).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shell/context.hpp"

namespace voomi::window {

struct EmbeddedEntry {
  std::string_view key;
  std::string_view content_type;
  std::span<const std::uint8_t> stored;
  std::size_t size;  // as served
  bool gzipped;      // `stored` is a gzip stream of the file; otherwise the file itself
  bool served;       // served under the local origin (the startup page's files)
};

// The executable's table, generated at build time.
std::span<const EmbeddedEntry> embedded_entries();

// Looks a key up in `entries` and reads it (inflating what is stored gzipped); nothing for an
// unknown key or damaged data.
std::optional<shell::Asset> find_embedded(std::span<const EmbeddedEntry> entries, std::string_view key);

// The default icon of the program's windows (32 x 32 PNG); empty when it is missing.
std::vector<std::uint8_t> window_icon();

// The same icon at every size drawn for a window (16 to 128 pixels, smallest first, PNG), from which
// the desktop takes the one it shows; the sizes that are missing are left out.
std::vector<std::vector<std::uint8_t>> window_icons();

// The tray icon's image (44 x 44 PNG, black on transparent); empty when it is missing.
std::vector<std::uint8_t> tray_image();

}  // namespace voomi::window
