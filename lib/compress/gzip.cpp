#include "compress/gzip.hpp"

#include <zlib.h>

namespace gz {

namespace {
constexpr int kGzipWindow = 15 + 16;  // zlib's way of asking for a gzip header and trailer
}

std::optional<std::vector<std::uint8_t>> gunzip(std::span<const std::uint8_t> data) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindow) != Z_OK) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::uint8_t buffer[16384];
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // truncated input
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace gz
