#pragma once
// Whether rendered samples are the plug-in's anti-denormal pattern (what an idle output holds).

#include <cstddef>

namespace testsupport {

// True when samples[i] equals the anti-denormal pattern's value at (i + phase) % 512 for every i.
bool isAntiDenormalRun(const float* samples, size_t count, size_t phase = 0);

}  // namespace testsupport
