#pragma once
// Small files the program keeps between runs: read with a bound, replaced in one step.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace shell::detail {

// The file's content when it is a regular file of at most `max_size` bytes. A link is followed (a
// user may keep the file elsewhere), but a FIFO, a device or a folder at the path is not read.
std::optional<std::string> read_small_file(const std::filesystem::path& file, std::size_t max_size);

// Replaces `file` with `content` so that the old file survives any failure: the content goes to a
// new file beside it, is flushed to the disk and then renamed over the old one. On failure the
// temporary file is removed and the old file is left as it was.
Status replace_file(const std::filesystem::path& file, std::string_view content);

}  // namespace shell::detail
