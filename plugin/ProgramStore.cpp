/*
 * Allocates the chunk buffers, returning false on failure, and the bank area, which keeps its
 * bytes while the requested size stays the same.
 */
#include "plugin/ProgramStore.h"

#include <new>

bool ProgramStore::makeChunkBuffers(int32_t count) {
  chunkBuffers_.reset(new (std::nothrow) ChunkBuffer[count > 0 ? count : 0]());
  return chunkBuffers_ != nullptr;
}

std::vector<uint8_t>& ProgramStore::bankArea(size_t size) {
  if (bankArea_.size() != size) bankArea_.assign(size, 0);
  return bankArea_;
}
