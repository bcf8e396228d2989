#pragma once
// The plug-in's one pseudo-random generator, with the contract of the C library's rand() on
// the system the sounds were made on: uniform integers 0..32767 from a linear congruential
// sequence (x = x * 214013 + 2531011, result bits 16..30). The same seed always gives the same
// sequence, so tests seed it and expect exact numbers.
//
// Any thread, the audio thread included: the state is one atomic word advanced without a lock,
// so two threads drawing at once each get a number of the sequence and none is torn.

#include <atomic>
#include <cstdint>

class RandomGenerator {
 public:
  static constexpr int32_t kMax = 32767;

  explicit RandomGenerator(uint32_t seed = 1) : state_(seed) {}

  void seed(uint32_t value) { state_.store(value, std::memory_order_relaxed); }
  // 0..kMax.
  int32_t next();
  // 0..1 (both ends included), next() / kMax.
  float nextUnit() { return static_cast<float>(next()) * (1.0f / kMax); }

 private:
  std::atomic<uint32_t> state_;
};
