#pragma once
// Decoded pixels of one embedded picture at one resolution: 32-bit ARGB words, premultiplied
// by alpha (cairo's ARGB32 layout, which GDI+'s PARGB32 matches), row after row.

#include <cstdint>
#include <memory>
#include <vector>

struct SkinImage {
  int32_t width = 0;   // device pixels
  int32_t height = 0;  // device pixels
  int32_t stride = 0;  // bytes per row
  std::vector<uint32_t> pixels;
};

// Decodes PNG bytes; null when they are not a PNG the decoder reads. Implemented by the
// drawing backend (cairo on Linux, GDI+ on Windows).
std::shared_ptr<const SkinImage> decodePng(const uint8_t* data, size_t size);

// Reads only the size from a PNG's header; false when the bytes are not a PNG.
bool readPngSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height);
