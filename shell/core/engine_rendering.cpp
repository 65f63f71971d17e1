#include "engine_rendering.hpp"

#include <algorithm>

namespace shell::detail {

namespace {

// "renderD" and a number: the kernel's name for a GPU's render node.
bool is_render_node(std::string_view name) {
  constexpr std::string_view prefix = "renderD";
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
  return std::all_of(name.begin() + prefix.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool paint_without_compositing(std::span<const std::string> device_entries, bool user_chose) {
  if (user_chose) return false;
  return std::none_of(device_entries.begin(), device_entries.end(),
                      [](const std::string& name) { return is_render_node(name); });
}

}  // namespace shell::detail
