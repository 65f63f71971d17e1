#pragma once
// The window-state file's format: an object of window labels whose values are records of ten
// fields. The reader and the writer both walk one table of the fields.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace shell::detail {

// One window's saved state, in the order of the file's keys. Sizes are inner (content) sizes,
// positions outer (frame) positions, all in physical pixels.
struct WindowStateRecord {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
  friend bool operator==(const WindowStateRecord&, const WindowStateRecord&) = default;
};

// A record equal to the default counts as no saved state.
inline bool is_default(const WindowStateRecord& record) { return record == WindowStateRecord{}; }

// Window label -> record.
using WindowStates = std::map<std::string, WindowStateRecord>;

// Reads the file's content: an object of labels whose values are records, each an object (keys in
// any order, unknown keys ignored) or an array of the ten values in order. Any damage (bad JSON, a
// missing or repeated key, a wrong type, a number out of its field's range) rejects the whole text.
std::optional<WindowStates> read_window_states(std::string_view text);

// The file's content: two spaces per level, one member a line, "{}" when empty, no final newline.
std::string write_window_states(const WindowStates& states);

}  // namespace shell::detail
