#pragma once
// A block of float samples that starts at zero without being written: a large block comes as
// fresh pages from the system, so its memory is touched (and made resident) only where and when
// it is first written. For the wave tables, of which a build or a mix overwrites every sample.
// Throws std::bad_alloc when there is no memory, as a vector would.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

class ZeroedSamples {
 public:
  explicit ZeroedSamples(size_t count)
      : samples_(static_cast<float*>(std::calloc(count, sizeof(float)))) {
    if (!samples_) throw std::bad_alloc();
  }
  float* data() { return samples_.get(); }
  const float* data() const { return samples_.get(); }

 private:
  struct Free {
    void operator()(float* samples) const { std::free(samples); }
  };
  std::unique_ptr<float[], Free> samples_;
};
