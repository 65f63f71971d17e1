#include <array>
#include <cstring>

#include "shell/tray.hpp"

namespace shell {

namespace {
std::uint32_t big_endian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
}  // namespace

Result<Image> image_from_png(std::vector<std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // signature, IHDR length and type, width, height
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0 ||
      std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    return fail("invalid image: not a PNG file");
  Image image;
  image.width = big_endian32(bytes.data() + 16);
  image.height = big_endian32(bytes.data() + 20);
  if (image.width == 0 || image.height == 0) return fail("invalid image: empty PNG");
  image.png = std::move(bytes);
  return image;
}

}  // namespace shell
