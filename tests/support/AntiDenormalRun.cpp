/*
 * Fills the plug-in's own pattern table before reading it, then compares floats exactly, stopping
 * at the first mismatch.
 */
#include "support/AntiDenormalRun.h"

#include "plugin/AntiDenormal.h"

namespace testsupport {

bool isAntiDenormalRun(const float* samples, size_t count, size_t phase) {
  AntiDenormal::fill();
  const float* pattern = AntiDenormal::buffer();
  for (size_t i = 0; i < count; ++i)
    if (samples[i] != pattern[(i + phase) % AntiDenormal::kLength]) return false;
  return true;
}

}  // namespace testsupport
