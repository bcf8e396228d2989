/*
 * Advances the shared state by compare-and-swap; a failed exchange reloads `current`, so the step
 * is recomputed from the newer state.
 */
#include "plugin/RandomGenerator.h"

int32_t RandomGenerator::next() {
  uint32_t current = state_.load(std::memory_order_relaxed);
  uint32_t following;
  do {
    following = current * 214013u + 2531011u;
  } while (!state_.compare_exchange_weak(current, following, std::memory_order_relaxed));
  // From seed 1 the state becomes 2745024, which gives 41.
  return static_cast<int32_t>((following >> 16) & 0x7FFFu);
}
