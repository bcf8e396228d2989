/*
 * Asks the CPU which lane widths it can run and picks the widest, trying AVX2, then SSE2, then
 * scalar.
 */
#include "engine/lanes/LaneWidth.h"

namespace lanes {
namespace {

#if defined(__x86_64__) || defined(__i386__)
bool hasSse2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2");
}
bool hasAvx2() {
  // FMA is required too, because the AVX2 kernel is compiled for both.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
#else
bool hasSse2() {
  return false;
}
bool hasAvx2() {
  return false;
}
#endif

}  // namespace

bool laneWidthAvailable(int32_t width) {
  // The CPU is asked once, on the first call; later calls reuse the answers.
  static const bool sse2 = hasSse2();
  static const bool avx2 = sse2 && hasAvx2();
  switch (width) {
    case kScalarLanes:
      return true;
    case kSse2Lanes:
      return sse2;
    case kAvx2Lanes:
      return avx2;
    default:
      return false;
  }
}

LaneWidth bestLaneWidth() {
  if (laneWidthAvailable(kAvx2Lanes)) return kAvx2Lanes;
  if (laneWidthAvailable(kSse2Lanes)) return kSse2Lanes;
  return kScalarLanes;
}

}  // namespace lanes
