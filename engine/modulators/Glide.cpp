/*
 * Sets a voice's pitch offset at note-on and plans its straight run to 0. The owner calls
 * setPreviousNote first, because noteOn takes the distance and the held-key flag from what it
 * stored; nextSegment stops the movement once the count has run out.
 */
#include "engine/modulators/Glide.h"

#include <algorithm>
#include <cmath>

#include "modules/TypeTag.h"

namespace {

constexpr const char* kModeItems = "Off BendHeld On ";
constexpr const char* kConstantItems = "TimeRate";
constexpr float kSemitone = 0.020833334f;  // 1/48 in single precision

}  // namespace

uint32_t Glide::typeTag() const {
  return ::typeTag("MRG0");
}

void Glide::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  ParamDesc* row = table_->row(0);
  // clang-format off
  table_->defineVersion();
  row[kMode]    .defineList   ("Glide Mode", "", 0, 3, 4, kOff, kModeItems);
  row[kBend]    .defineNumeric("Bend", "semi", 0.0f, -48, 48, 0, 0, 0);
  row[kTime]    .defineNumeric("Time", "sec", 4.0f, 1, 1200, 3, 30, 0);
  row[kConstant].defineList   ("Const", "", 0, 1, 4, kConstantTime, kConstantItems);
  // clang-format on
  table_->finalize();
}

void Glide::setPreviousNote(int32_t instrument, int32_t note, bool otherKeyHeld) {
  instrument = clampInstrument(instrument);
  previousNote_[instrument] = note;
  otherKeyHeld_[instrument] = otherKeyHeld;
}

void Glide::noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) {
  ControlSource::noteOn(instrument, event, stolen, legato);
  if (!currentRow_ || !wired_) return;
  keyTimeFactor_ = 1.0f;
  velocityTimeFactor_ = 1.0f;
  idle_ = false;

  const int32_t set = clampInstrument(instrument);
  const int32_t previous = previousNote_[set];
  // From note 60 to note 72 the distance is -12 / 48 = -0.25, so the pitch starts an octave low
  // and rises. Without a previous note it is 0.
  const float distance =
      previous >= 0 ? static_cast<float>(previous - event.note) * kSemitone : 0.0f;
  const int32_t mode = param(kMode).value();
  const bool portamento = mode == kOn || (mode == kHeld && otherKeyHeld_[set]);
  float start = 0.0f;
  if (mode == kBendMode)
    start = param(kBend).realValue() * kSemitone;
  else if (portamento)
    start = distance + (stolen ? *valueOut_ : 0.0f);
  // Offsets beyond 48 semitones start at the limit.
  start = std::clamp(start, -1.0f, 1.0f);
  *valueOut_ = start;

  float seconds = param(kTime).realValue();
  const bool rate = param(kConstant).value() == kConstantRate;
  // A time of 0.4 s over 12 semitones becomes 0.1 s. The bend mode keeps the full time under
  // either setting.
  if ((mode == kHeld || mode == kOn) && rate) seconds *= std::fabs(distance);
  // The half rounds to the nearest step; a zero distance at constant rate still gets one step.
  const float steps = seconds * controlRate() + 0.5f;
  const int32_t count = !(steps < static_cast<float>(kNeverCount)) ? kNeverCount
                        : steps >= 1.0f                            ? static_cast<int32_t>(steps)
                                                                   : 1;
  *countOut_ = count;
  *incrementOut_ = -safeDivide(start, static_cast<float>(count));
}

void Glide::nextSegment() {
  if (!wired_) return;
  *incrementOut_ = 0.0f;
  *countOut_ = kNeverCount;
}
