#pragma once
// gzip streams, as the build stores the embedded text files.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gz {

// The decompressed bytes of one gzip member; nothing when the data is not valid gzip or is
// truncated.
std::optional<std::vector<std::uint8_t>> gunzip(std::span<const std::uint8_t> data);

}  // namespace gz
