#pragma once
// A control source whose stages can follow curves, each approximated by up to 32 straight
// segments of about 12.5 ms. The owner integrates each segment's increment; at the end of a
// segment the subclass moves on to the next one.

#include <cstdint>

#include "engine/modulators/ControlSource.h"

struct CurveSegment {
  float level = 0.0f;      // level at the segment's end
  float increment = 0.0f;  // per control step
  int32_t steps = 0;
};

class CurveSource : public ControlSource {
 public:
  static constexpr int32_t kMaxSegments = 32;
  static constexpr float kSegmentSeconds = 0.0125f;

  // The base note-on; a note that is not legato also empties the segment list.
  void noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) override;

  int32_t segmentCount() const { return segmentCount_; }
  int32_t segmentIndex() const { return segmentIndex_; }
  const CurveSegment& segment(int32_t index) const;

 protected:
  // Plans a curve from the current output value to `target` over `steps` control steps; shape 1
  // is a straight line, below 1 the curve moves fast first and flattens toward the target.
  // False (nothing planned) when the control rate is too low for one-step segments.
  bool planCurve(float target, int32_t steps, float shape);
  // Continues the planned curve (which starts at level `start`) from level v: the segment whose
  // span holds v becomes current, shortened by the part already covered. Output value = v.
  void joinCurve(float start, float v);
  bool hasFurtherSegment() const { return segmentIndex_ + 1 < segmentCount_; }

  CurveSegment segments_[kMaxSegments];
  int32_t segmentIndex_ = 0;
  int32_t segmentCount_ = 0;
};
