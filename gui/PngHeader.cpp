// readPngSize: the size from a PNG's first chunk, which must be its header (IHDR).
#include <cstring>

#include "gui/SkinImage.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t kHeaderChunkLength = 13;
// Signature, chunk length and type, then width and height.
constexpr size_t kBytesNeeded = 8 + 4 + 4 + 4 + 4;

uint32_t bigEndian32(const uint8_t* bytes) {
  return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
         uint32_t(bytes[3]);
}

}  // namespace

bool readPngSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
  if (!data || size < kBytesNeeded) return false;
  if (std::memcmp(data, kSignature, sizeof kSignature) != 0) return false;
  if (bigEndian32(data + 8) != kHeaderChunkLength || std::memcmp(data + 12, "IHDR", 4) != 0)
    return false;
  const uint32_t w = bigEndian32(data + 16);
  const uint32_t h = bigEndian32(data + 20);
  // The format allows 1 .. 2^31 - 1 in each direction.
  if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}
