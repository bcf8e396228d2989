#pragma once
// The periodic LFO waveforms as polylines. Every period starts at level 0 and runs through its
// segments in order; a segment has a duration (percent of the period, 0 = a jump), an end level
// in fiftieths (50 = 1.0) and the half of the period it belongs to, which "Symmetry" stretches.

#include <cstdint>

struct LfoSegment {
  int8_t durationPercent;
  int8_t levelFiftieths;
  bool secondHalf;

  float level() const { return static_cast<float>(levelFiftieths) * 0.02f; }
};

// Segments of waveform 0..3 (sine, triangle, sawtooth, square); other waveforms have a count
// of 0.
const LfoSegment* lfoSegments(int32_t waveform);
int32_t lfoSegmentCount(int32_t waveform);
