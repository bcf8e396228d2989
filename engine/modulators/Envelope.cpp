/*
 * Turns note events into stages that the owner integrates step by step. A note-on fixes the key
 * and velocity time factors, startStage plans one stage as a straight line or a curve, and
 * nextSegment walks through the curve's segments before it starts the next stage. The owner's
 * value cell is input as well as output: a stage starts from whatever level the cell holds.
 * Release is entered only through noteOff.
 */
#include "engine/modulators/Envelope.h"

#include <algorithm>
#include <cmath>

#include "modules/TypeTag.h"

namespace {

constexpr float kHoldSeconds = 99999.0f;  // a sustain without fade
// A larger magnitude fades faster: 0.5 lasts 9.51 s and 10 lasts 0.01 s, so the span never reaches
// zero.
constexpr float kFadeSpan = 10.01f;       // seconds of a fade = kFadeSpan - |"F Time"|
// The attack time is divided by this factor, so it must stay above zero.
constexpr float kMinVelocityFactor = 1e-7f;
constexpr float kMaxVelocityFactor = 1e6f;

}  // namespace

uint32_t Envelope::typeTag() const {
  return ::typeTag("ME03");
}

void Envelope::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  ParamDesc* row = table_->row(0);
  // clang-format off
  table_->defineVersion();
  row[kAttackTime]    .defineNumeric("A Time", "sec", 4.0f, 1, 10000, 3, 1, 0);
  row[kDecayTime]     .defineNumeric("D Time", "sec", 4.0f, 1, 10000, 3, 1, 0);
  row[kSustainLevel]  .defineNumeric("S Level", "", 0.0f, 0, 1000, 3, 1000, 0);
  row[kFadeTime]      .defineNumeric("F Time", "", 0.0f, -1000, 1000, 2, 0, 0);
  row[kReleaseTime]   .defineNumeric("R Time", "sec", 4.0f, 1, 10000, 3, 4, 0);
  row[kPitchScale]    .defineNumeric("Pitch Scal", "%", 0.0f, -100, 100, 0, 0, 0);
  row[kVelocityScale] .defineNumeric("Veloc.Scal", "%", 0.0f, -100, 100, 0, 0, 0);
  row[kVelocityAttack].defineOnOff  ("Velocity Attack", 1);
  row[kLogDecay]      .defineOnOff  ("Log Decay", 1);
  // clang-format on
  table_->finalize();
}

float Envelope::stageTarget(int32_t stage) const {
  if (!currentRow_) return 0.0f;
  switch (stage) {
    case kAttack:
      return 1.0f;
    case kDecay:
      return param(kSustainLevel).realValue();
    case kSustain: {
      const float fade = param(kFadeTime).realValue();
      return fade == 0.0f ? param(kSustainLevel).realValue() : fade > 0.0f ? 1.0f : 0.0f;
    }
    default:
      return 0.0f;
  }
}

// Not a pure query: asking for the decay with "Velocity Attack" on resets the velocity factor for
// the rest of the note, so sustain and release run unscaled too. A release straight from the
// attack still uses the factor.
int32_t Envelope::stageDuration(int32_t stage) {
  if (!currentRow_ || !(controlRate() > 0.0f)) return 0;
  if (stage > kRelease) return kNeverCount;
  float seconds = 0.0f;
  switch (stage) {
    case kAttack:
      seconds = param(kAttackTime).realValue() / velocityTimeFactor_ * keyTimeFactor_;
      break;
    case kDecay:
      // With "Velocity Attack" the velocity scaled the attack only.
      if (param(kVelocityAttack).isOn()) velocityTimeFactor_ = 1.0f;
      seconds = param(kDecayTime).realValue() * velocityTimeFactor_ * keyTimeFactor_;
      break;
    case kSustain: {
      const float fade = param(kFadeTime).realValue();
      seconds = fade == 0.0f ? kHoldSeconds
                             : (kFadeSpan - std::fabs(fade)) * velocityTimeFactor_ * keyTimeFactor_;
      break;
    }
    default:
      seconds = param(kReleaseTime).realValue() * velocityTimeFactor_ * keyTimeFactor_;
      break;
  }
  const float steps = seconds * controlRate();
  // The negated test also catches NaN and infinity, which must not reach the integer cast. At a
  // control rate of 6000, 0.004 s gives 24 steps.
  if (!(steps < static_cast<float>(kNeverCount))) return kNeverCount;
  return std::max(static_cast<int32_t>(steps), 1);
}

// planCurve uses the inverse as its exponent: halfway through its time, a stage with 0.33 has
// covered about 88% of its way, the attack about 62%.
float Envelope::stageShape(int32_t stage) {
  switch (stage) {
    case kAttack:
      return 0.71f;
    case kSustain:
      return 0.9f;
    default:
      return 0.33f;
  }
}

void Envelope::noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) {
  // Passed on as the legato flag, so a legato note on an envelope that is not playing starts
  // afresh with an empty segment list.
  const bool continuing = isPlaying() && legato;
  CurveSource::noteOn(instrument, event, stolen, continuing);
  if (!currentRow_ || !wired_) return;
  keyTimeFactor_ = 1.0f;
  applyKeyTracking(keyTimeFactor_, -param(kPitchScale).realValue() * 0.01f);
  velocityTimeFactor_ = 1.0f;
  applyVelocity(velocityTimeFactor_, param(kVelocityScale).realValue() * 0.01f);
  velocityTimeFactor_ = std::clamp(velocityTimeFactor_, kMinVelocityFactor, kMaxVelocityFactor);
  if (!stolen) *valueOut_ = 0.0f;
  if (!continuing) {
    idle_ = false;
    startStage(kAttack);
  }
}

// An early release (during attack or decay) is planned as a release from full level and then
// joined at the level reached, so it runs at the speed of a release from 1.0.
void Envelope::startStage(int32_t stage) {
  const float reached = *valueOut_;
  stage_ = stage;
  const bool early = stage == kRelease && releasedEarly_;
  // The increment below and planCurve both read their start from this cell, so full level is put
  // there for planning; the level reached goes back in afterwards.
  if (early) *valueOut_ = 1.0f;
  const float target = stageTarget(stage);
  stageTarget_ = target;
  const int32_t steps = stageDuration(stage);
  float increment = safeDivide(target - *valueOut_, static_cast<float>(steps));
  int32_t count = steps;
  // Emptied even for a straight stage: otherwise nextSegment could run into an earlier stage's
  // segments if "Log Decay" is switched on meanwhile.
  segmentCount_ = 0;
  segmentIndex_ = 0;
  const bool curved = logDecay() && planCurve(target, steps, stageShape(stage));
  if (curved) {
    increment = segments_[0].increment;
    count = segments_[0].steps;
  }
  *incrementOut_ = increment;
  *countOut_ = count;
  if (!early) return;
  if (curved) {
    joinCurve(1.0f, reached);
  } else {
    *valueOut_ = reached;
    // The slope is that of a fall from 1.0, so only the count shrinks: 1000 steps joined at 0.4
    // leave 400.
    const float remaining = static_cast<float>(steps) * reached;
    *countOut_ = remaining >= static_cast<float>(kNeverCount) ? kNeverCount
                 : remaining >= 1.0f                          ? static_cast<int32_t>(remaining)
                                                              : 1;
  }
}

void Envelope::noteOff(int32_t instrument, const NoteEvent& event) {
  CurveSource::noteOff(instrument, event);
  if (!wired_) return;
  if (idle_) {
    *countOut_ = kNeverCount;
    return;
  }
  if (!currentRow_) return;
  // Must be read before startStage overwrites the stage.
  releasedEarly_ = stage_ == kAttack || stage_ == kDecay;
  startStage(kRelease);
}

void Envelope::nextSegment() {
  if (!currentRow_ || !wired_) return;
  if (logDecay() && hasFurtherSegment()) {
    ++segmentIndex_;
    *incrementOut_ = segments_[segmentIndex_].increment;
    *countOut_ = segments_[segmentIndex_].steps;
    return;
  }
  switch (stage_) {
    case kAttack:
    case kDecay:
      startStage(stage_ + 1);
      break;
    // A finished fade rests at the level it reached until noteOff.
    case kSustain:
      *incrementOut_ = 0.0f;
      *countOut_ = kNeverCount;
      break;
    default:
      stage_ = kEnded;
      *valueOut_ = 0.0f;
      *incrementOut_ = 0.0f;
      *countOut_ = kNeverCount;
      idle_ = true;
      break;
  }
}
