#pragma once
// One oscillator's mixed band tables (25 x 1024 floats) in three buffers, so that a re-mix never
// writes the tables a voice is reading: the mixer fills a buffer that is neither published nor
// read and publishes it with one atomic store; a voice leases the published buffer for the length
// of one render call. A voice therefore hears either the old or the new mix, never a mixture.
//
// Readers (Lease): any thread, lock-free, no allocation. Writer (beginWrite / publish): one thread
// at a time (WaveSource serializes its mixers); it waits only while a voice still renders from
// each spare buffer, that is for at most one voice's render call.

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/oscillators/WaveformSet.h"

class MixedTables {
 public:
  static constexpr int32_t kBandCount = WaveformSet::kBandCount;
  static constexpr int32_t kTableSize = WaveformSet::kTableSize;
  // A band's 1024 samples are followed by a copy of its first one, so that interpolating from
  // the last sample reads its neighbour without a wrap (the lanes read both as one pair), and by
  // padding to a whole number of 32-byte lines.
  static constexpr int32_t kBandStride = kTableSize + 8;

  struct Buffer {
    std::atomic<int32_t> readers{0};
    float* samples = nullptr;  // kBandCount x kBandStride, in the shared storage
    const float* band(int32_t b) const { return samples + b * kBandStride; }
  };

  // Holds the buffer that is published when the lease is taken; audio thread.
  class Lease {
   public:
    explicit Lease(const MixedTables& tables);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    // 1024 samples of mixed band `band` (0..24, not checked), then the guard sample.
    const float* band(int32_t band) const { return buffer_->band(band); }

   private:
    Buffer* buffer_;
  };

  MixedTables();  // all bands silent
  MixedTables(const MixedTables&) = delete;
  MixedTables& operator=(const MixedTables&) = delete;

  // Writer: a buffer to fill completely, guard samples included (its previous content is
  // stale), then publish it.
  float* beginWrite();
  void publish();
  // The published band without a lease: for the user-interface thread and tests; the content may
  // be replaced by the next publish.
  const float* publishedBand(int32_t band) const;
  int64_t publishCount() const { return publishCount_.load(); }

 private:
  Buffer* acquire() const;
  static constexpr int32_t kBufferCount = 3;
  // The three buffers' samples. Only the first, published until the first mix, is cleared: a spare
  // is written whole before it is published, so its memory is touched first by that mix.
  std::unique_ptr<float[]> storage_;
  std::unique_ptr<Buffer[]> buffers_;
  std::atomic<Buffer*> published_;
  Buffer* writing_ = nullptr;
  std::atomic<int64_t> publishCount_{0};
};
