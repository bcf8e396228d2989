#pragma once
// 512 samples alternating -1e-7, +1e-7, ... (index 0 negative), shared by every plug-in
// instance. Outputs that no instrument writes hold this pattern instead of exact zeros, which
// keeps feedback paths downstream out of denormal arithmetic; modules read it as their silent
// source.

#include <cstdint>

namespace AntiDenormal {
constexpr int32_t kLength = 512;
constexpr float kLevel = 1e-7f;

// Fills the buffer once per process; later calls change nothing, so an instance being built
// never writes under another instance's audio thread. Any thread.
void fill();
// The buffer; every plug-in constructor calls fill() first. Any thread.
const float* buffer();
}  // namespace AntiDenormal
