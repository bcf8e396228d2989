#pragma once
// A chunk handed to the host by getChunk: the plug-in keeps the bytes until the next request.

#include <cstdint>
#include <vector>

struct ChunkBuffer {
  std::vector<uint8_t> bytes;
};
