#pragma once
// What the lane kernels work on: the audio pass of up to 24 voices side by side, one voice per
// lane, as structure-of-arrays state. VoiceLanes fills a LaneBlock from the voices before a
// chunk and writes the state back after it; a kernel renders one group of 4 (SSE2) or 8 (AVX2)
// lanes at a time into the instrument's filter bus.
//
// Only plain data crosses here (no inline code), because the kernels are compiled with their
// own instruction sets and nothing of theirs may be shared with code that runs on any CPU.
//
// Units are those of the scalar voice chain: phases and increments in table samples (1024 per
// cycle), streams one entry per control step of 8 samples. The streams lie group by group (a
// group's streams stay in the first-level cache while its voices write them): the entry of lane
// l (in group l / width) at step s is stream[(l / width) * groupFloats + s * stepFloats +
// l % width], where stream points at the stream's first entry of group 0.

#include <cstdint>

namespace lanes {

constexpr int32_t kLaneCapacity = 24;  // the voices of one instrument
constexpr int32_t kLaneCopies = 3;     // unison copies of an oscillator
constexpr int32_t kLaneTableSize = 1024;
constexpr int32_t kLaneBandStride = kLaneTableSize + 8;  // a band, its guard sample, padding

// Distortion curve of a chunk; kPass is "Intense" 0, where both curves give the input back.
enum class LaneShape : int32_t { kPass, kHard, kSoft };

struct alignas(32) LaneOscillator {
  double phase[kLaneCopies][kLaneCapacity];
  int32_t bandOffset[kLaneCopies][kLaneCapacity];
  int32_t bandStart[kLaneCopies][kLaneCapacity];    // first sample of the copy's band in `tables`
  float incrementBase[kLaneCopies][kLaneCapacity];  // base increment x the copy's unison factor
  int32_t keyNote[kLaneCapacity];
  const float* amplitude;  // streams
  const float* pitch;
  const float* symmetry;
  // The 25 mixed bands, leased for the chunk: each 1024 samples and a copy of its first one.
  const float* tables;
  // Band (0..24) that lane `lane`'s wave source gives `note`, or -1 to keep the band.
  int32_t (*bandFor)(const void* sources, int32_t lane, int32_t note);
  const void* sources;
};

struct alignas(32) LaneFilter {
  double low1[kLaneCapacity];
  double high1[kLaneCapacity];
  double band1[kLaneCapacity];
  double low2[kLaneCapacity];
  double high2[kLaneCapacity];
  double band2[kLaneCapacity];
  double f[kLaneCapacity];  // coefficients of the last control step
  float g[kLaneCapacity];
  float k[kLaneCapacity];
  float rateScale[kLaneCapacity];
  float amplitude[kLaneCapacity];
  float amplitudeTarget[kLaneCapacity];
  float amplitudeStep[kLaneCapacity];
  const float* cutoff;  // streams
  const float* resonance;
  const float* level;
};

struct LaneBlock {
  int32_t samples;                 // 1..512
  int32_t lanes;                   // lanes in use, 1..24; those of a last partial group add nothing
  int32_t copies;                  // 1, or 3 in unison
  int32_t copyOrder[kLaneCopies];  // the copies in the order they add into the oscillator sum
  LaneShape shape;
  float shapeA, shapeB, shapeC;  // hard: dry, knee, ceiling; soft: wet, dry
  int32_t filterType;            // 0: "OffOn" off; else "Type " 1..8
  LaneOscillator oscillator[2];
  LaneFilter filter;
  int32_t stepFloats;  // stream layout (above)
  int32_t groupFloats;
  float* bus;  // the instrument's filter bus; each lane's output is added, lane by lane
};

// Kernels: every lane of `block`, in groups of the kernel's width (4 for SSE2, 8 for AVX2); the
// lanes of a last partial group compute on whatever state they hold and add nothing.
void renderLanesSse2(LaneBlock& block);
void renderLanesAvx2(LaneBlock& block);

}  // namespace lanes
