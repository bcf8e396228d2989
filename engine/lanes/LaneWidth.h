#pragma once
// How many voices the audio pass renders side by side: 1 is the per-voice chain (the reference
// the lanes are held to), 4 the SSE2 lanes, 8 the AVX2 lanes (with FMA on the CPU). The choice
// is made from the CPU at run time; tests and benchmarks may force a narrower one.
//
// Any thread; no state but the CPU's answers.

#include <cstdint>

namespace lanes {

enum LaneWidth : int32_t { kScalarLanes = 1, kSse2Lanes = 4, kAvx2Lanes = 8 };

// The widest width this CPU runs.
LaneWidth bestLaneWidth();
// Whether this CPU runs `width` (1 always; 4 and 8 only on x86 CPUs that have the instructions).
bool laneWidthAvailable(int32_t width);

}  // namespace lanes
