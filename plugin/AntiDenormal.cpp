/*
 * Writes the alternating pattern once into static storage; buffer() takes no lock and yields zeros
 * until fill() has run.
 */
#include "plugin/AntiDenormal.h"

#include <mutex>

namespace AntiDenormal {
namespace {
float samples[kLength];
std::once_flag filled;

void write() {
  for (int32_t i = 0; i < kLength; ++i) samples[i] = (i % 2 == 0) ? -kLevel : kLevel;
}
}  // namespace

void fill() {
  std::call_once(filled, write);
}

const float* buffer() {
  return samples;
}
}  // namespace AntiDenormal
