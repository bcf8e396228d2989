#include "engine/oscillators/MixedTables.h"

#include <algorithm>
#include <thread>

// Readers announce themselves on a buffer and then check that it is still the published one;
// the writer takes only a buffer that is not published and has no reader. Both sides use
// sequentially consistent operations, so a reader that passes its check can never share its
// buffer with the writer.

MixedTables::Lease::Lease(const MixedTables& tables) : buffer_(tables.acquire()) {}

MixedTables::Lease::~Lease() {
  buffer_->readers.fetch_sub(1);
}

MixedTables::MixedTables()
    : storage_(new float[size_t{kBufferCount} * kBandCount * kBandStride]),
      buffers_(new Buffer[kBufferCount]),
      published_(&buffers_[0]) {
  for (int32_t i = 0; i < kBufferCount; ++i)
    buffers_[i].samples = storage_.get() + i * kBandCount * kBandStride;
  std::fill(buffers_[0].samples, buffers_[0].samples + kBandCount * kBandStride, 0.0f);
}

MixedTables::Buffer* MixedTables::acquire() const {
  for (;;) {
    Buffer* buffer = published_.load();
    buffer->readers.fetch_add(1);
    if (published_.load() == buffer) return buffer;
    buffer->readers.fetch_sub(1);
  }
}

float* MixedTables::beginWrite() {
  for (;;) {
    const Buffer* published = published_.load();
    for (int32_t i = 0; i < kBufferCount; ++i) {
      Buffer* candidate = &buffers_[i];
      if (candidate != published && candidate->readers.load() == 0) {
        writing_ = candidate;
        return candidate->samples;
      }
    }
    // Every spare is still read by a voice that leased it before the last publish; that voice
    // lets go at the end of its render call.
    std::this_thread::yield();
  }
}

void MixedTables::publish() {
  if (!writing_) return;
  published_.store(writing_);
  writing_ = nullptr;
  publishCount_.fetch_add(1);
}

const float* MixedTables::publishedBand(int32_t band) const {
  return published_.load()->band(std::clamp(band, 0, kBandCount - 1));
}
