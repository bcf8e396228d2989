#include "engine/modulators/CurveSource.h"

#include <algorithm>
#include <cmath>

void CurveSource::noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) {
  ControlSource::noteOn(instrument, event, stolen, legato);
  if (!legato) {
    segmentCount_ = 0;
    segmentIndex_ = 0;
  }
}

const CurveSegment& CurveSource::segment(int32_t index) const {
  return segments_[std::clamp(index, 0, kMaxSegments - 1)];
}

// Segment i ends at s0 + (target - s0) * (1 - |1 - (i + 1) / n| ^ (1 / shape)); the steps are
// shared out as evenly as whole steps allow.
bool CurveSource::planCurve(float target, int32_t steps, float shape) {
  if (!wired_) return false;
  const int32_t segmentSteps = static_cast<int32_t>(controlRate() * kSegmentSeconds);
  if (segmentSteps < 1) return false;
  const float start = *valueOut_;
  const float ratio = safeDivide(start + 1.0f, target + 1.0f);
  int32_t count = 1;
  if (ratio < 0.99f || ratio > 1.01f)
    count =
        static_cast<int32_t>(static_cast<float>(steps) / static_cast<float>(segmentSteps) + 0.5f);
  count = std::clamp(count, 1, kMaxSegments);

  const float exponent = 1.0f / shape;
  int32_t assigned = 0;
  float previous = start;
  for (int32_t i = 0; i < count; ++i) {
    const float position = static_cast<float>(i + 1) / static_cast<float>(count);
    CurveSegment& s = segments_[i];
    s.level = start + (target - start) * (1.0f - std::pow(std::fabs(1.0f - position), exponent));
    s.steps = std::max((steps - assigned) / (count - i), 1);
    assigned += s.steps;
    s.increment = (s.level - previous) / static_cast<float>(s.steps);
    previous = s.level;
  }
  segmentCount_ = count;
  segmentIndex_ = 0;
  return true;
}

// A level outside the curve's span (a rounding step beyond its ends) joins at the nearer end,
// so the output never jumps to the level the curve was planned from.
void CurveSource::joinCurve(float start, float v) {
  if (!wired_ || segmentCount_ < 1) return;
  const float end = segments_[segmentCount_ - 1].level;
  v = std::clamp(v, std::min(start, end), std::max(start, end));
  float previous = start;
  for (int32_t i = 0; i < segmentCount_; ++i) {
    CurveSegment& s = segments_[i];
    if (v >= std::min(previous, s.level) && v <= std::max(previous, s.level)) {
      const float fraction = std::min(safeDivide(v - previous, s.level - previous), 1.0f);
      s.steps = std::max(s.steps - static_cast<int32_t>(static_cast<float>(s.steps) * fraction), 1);
      segmentIndex_ = i;
      *valueOut_ = v;
      *incrementOut_ = s.increment;
      *countOut_ = s.steps;
      return;
    }
    previous = s.level;
  }
}
