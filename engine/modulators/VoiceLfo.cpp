/*
 * Multiplies a wave by a delay, attack and decay envelope and publishes the product as straight
 * lines. noteOn starts both parts, nextSegment renews whichever has run out, and publish draws a
 * line over the shorter of the two. It leaves both own states at the end of that line, so setSpeed
 * first steps them back by the unplayed remainder, as noteOn does with the wave of a stolen note
 * that is not legato.
 */
#include "engine/modulators/VoiceLfo.h"

#include <algorithm>
#include <cstdint>

#include "modules/TypeTag.h"

namespace {

constexpr const char* kWaveformItems = "Sine  TriangSawtooSquareNoise Sam&Ho";
// The note values: " Off " (value -13), then -12..26.
constexpr const char* kNoteValueItems =
    " Off 16/1*16/1 16/1T 8/1* 8/1  8/1T 4/1* 4/1  4/1T 2/1* 2/1  2/1T 1/1* 1/1  1/1T 1/2* 1/2 "
    " 1/2T 1/4* 1/4  1/4T 1/8* 1/8  1/8T1/16*1/16 1/16T1/32*1/32 1/32T 1/64 5/16 7/16 9/16 5/8 "
    "11/1613/16 7/8 15/16";
constexpr int32_t kQuarterNote = 7;

constexpr float kMaxPublishedIncrement = 1.01f;
constexpr float kMinEndDepth = 0.000001f;
constexpr float kRewindLimit = 1.0001f;
constexpr float kSpeedRewindLimit = 1.05f;

// Adding in 64 bits keeps a count near kNeverCount from overflowing; the sum is then held to
// 0..kNeverCount.
int32_t clampedSum(int32_t a, int32_t b) {
  return static_cast<int32_t>(
      std::clamp(static_cast<int64_t>(a) + b, int64_t{0}, static_cast<int64_t>(kNeverCount)));
}

}  // namespace

uint32_t VoiceLfo::typeTag() const {
  return ::typeTag("ML01");
}

void VoiceLfo::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  ParamDesc* row = table_->row(0);
  // clang-format off
  table_->defineVersion();
  row[kOnOff]    .defineOnOff  ("S0 On/Off", 1);
  row[kWaveform] .defineList   ("Waveform", "", 0, 5, 6, kTriangle, kWaveformItems);
  row[kFrequency].defineNumeric("Frequency", "Hz", 4.0f, 4, 3200, 2, 100, 0);
  row[kSync]     .defineOnOff  ("Sync", 1);
  row[kNoteValue].defineList   ("Frequency", "Notes", -13, 26, 5, kQuarterNote, kNoteValueItems);
  row[kDelay]    .defineNumeric("Delay", "sec", 4.0f, 0, 10000, 3, 0, 4);
  row[kAttack]   .defineNumeric("Attack", "sec", 4.0f, 0, 10000, 3, 0, 4);
  row[kDecay]    .defineNumeric("Decay", "sec", 4.0f, 0, 10001, 3, 10001, 4);
  row[kDecay]    .setFlags     (ParamFlags::kInfinityAtMax);
  row[kSymmetry] .defineNumeric("Symmetry", "%", 0.0f, 4, 96, 2, 50, 0);
  row[kPhase]    .defineNumeric("Phase", "%", 0.0f, 0, 99, 2, 0, 0);
  row[kKeyTrack] .defineNumeric("KeyTrack", "%", 0.0f, -100, 100, 0, 0, 0);
  // clang-format on
  table_->finalize();
}

// --- Depth envelope ---------------------------------------------------------------------------

// Stages too short for a single step are passed at once: their end level is taken and the
// next stage starts. After the decay the depth is 0 for the rest of the note.
void VoiceLfo::startEnvelope(int32_t stage) {
  if (!currentRow_ || !(controlRate() > 1.0f)) return;
  envelopeStage_ = stage;
  for (; envelopeStage_ <= kDecayStage; ++envelopeStage_) {
    // Relies on kDelay, kAttack and kDecay being numbered in the order of the stages.
    const ParamDesc& time = param(kDelay + envelopeStage_);
    float target = envelopeStage_ == kAttackStage ? 1.0f : 0.0f;
    const float steps = time.realValue() * controlRate();
    // At 44100 Hz there are 5512.5 control steps a second, so 0.5 s gives 2756. The comparison
    // keeps the cast in range: a time of kNeverCount steps or more counts as 0.
    int32_t count = steps < static_cast<float>(kNeverCount) ? static_cast<int32_t>(steps) : 0;
    // Aiming at the present level makes the increment 0, so the depth holds.
    if (time.hasFlag(ParamFlags::kInfinityAtMax) && time.value() >= time.max()) {
      target = envelopeLevel_;
      count = kNeverCount;
    }
    if (count >= 1) {
      envelopeTarget_ = target;
      envelopeIncrement_ = (target - envelopeLevel_) / static_cast<float>(count);
      envelopeCount_ = count;
      return;
    }
    envelopeLevel_ = target;
  }
  envelopeLevel_ = 0.0f;
  envelopeIncrement_ = 0.0f;
  envelopeCount_ = kNeverCount;
}

// One straight line from (wave x depth) now to (wave x depth) at the end of the shorter span.
void VoiceLfo::publish() {
  if (!wired_) return;
  ownIncrement_ = std::clamp(ownIncrement_, -kMaxPublishedIncrement, kMaxPublishedIncrement);
  envelopeIncrement_ =
      std::clamp(envelopeIncrement_, -kMaxPublishedIncrement, kMaxPublishedIncrement);
  // Example: a wave at 0 rising 0.01 a step with 100 steps left, and a depth at 0.5 rising 0.01
  // with 50 left, give n = 50. The line runs from 0 to 0.5 x 1.0, an increment of 0.01; the wave
  // keeps 50 steps from 0.5 and the envelope has run out.
  const int32_t n = std::max(std::min(ownCount_, envelopeCount_), 0);
  const float span = static_cast<float>(n);
  *countOut_ = n;
  const float value = ownValue_ * envelopeLevel_;
  *valueOut_ = value;
  const float endWave = std::clamp(span * ownIncrement_ + ownValue_, -1.0f, 1.0f);
  const float endDepth = std::clamp(span * envelopeIncrement_ + envelopeLevel_, kMinEndDepth, 1.0f);
  *incrementOut_ = n > 0 ? (endDepth * endWave - value) / span : 0.0f;
  ownCount_ -= n;
  envelopeCount_ -= n;
  ownValue_ =
      std::clamp(ownValue_ + span * ownIncrement_, -kMaxPublishedIncrement, kMaxPublishedIncrement);
  envelopeLevel_ = std::clamp(envelopeLevel_ + span * envelopeIncrement_, -0.01f, 1.01f);
}

// --- Notes and segments -----------------------------------------------------------------------

void VoiceLfo::noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) {
  if (!wired_) return;
  if (stolen && !legato) {
    // The own state stands at the end of the published span; the output is part-way there.
    const int32_t remaining = std::max(*countOut_, 0);
    ownCount_ = clampedSum(ownCount_, remaining);
    ownValue_ = std::clamp(ownValue_ - static_cast<float>(remaining) * ownIncrement_, -kRewindLimit,
                           kRewindLimit);
  }
  // A legato note keeps the running wave: its own value already stands at the span's end, and
  // the published product of wave and depth must not replace it.
  const float runningValue = ownValue_;
  startWave(instrument, event, stolen, legato);
  if (!currentRow_ || !wired_) return;
  if (!stolen) {
    if (isPeriodic()) seekPhase(param(kPhase).realValue());
    // Cleared first, because startEnvelope computes its slope from the present level.
    envelopeLevel_ = 0.0f;
    startEnvelope(kDelayStage);
    publish();
  } else if (!legato) {
    startEnvelope(kDelayStage);
    publish();
  } else {
    ownValue_ = runningValue;
  }
}

void VoiceLfo::nextSegment() {
  if (!currentRow_ || !wired_) return;
  // A part with steps left continues its own line. One that has run out must be renewed before
  // publish, or the new span would be empty.
  if (envelopeCount_ <= 0) startEnvelope(envelopeStage_ + 1);
  if (ownCount_ <= 0) planNextWave();
  publish();
}

void VoiceLfo::setPhase(double phase) {
  if (!currentRow_ || !wired_) return;
  seekPhase(phase);
  // The depth stays flat at 1, so the wave's segments set the spans. noteOn restarts the envelope
  // and would undo this if it came afterwards.
  envelopeLevel_ = 1.0f;
  envelopeIncrement_ = 0.0f;
  envelopeCount_ = kNeverCount;
  publish();
}

void VoiceLfo::setSpeed(float speed) {
  if (!wired_) return;
  ownIncrement_ = std::clamp(ownIncrement_, -1.0f, 1.0f);
  envelopeIncrement_ = std::clamp(envelopeIncrement_, -1.0f, 1.0f);
  const int32_t remaining = *countOut_;
  if (remaining <= 0) return;
  const float span = static_cast<float>(remaining);
  // The envelope gets the same steps back but is not re-timed: with 30 steps unplayed and counts
  // of 0 and 50, the wave has 30 to re-time and the envelope 80.
  ownCount_ = clampedSum(ownCount_, remaining);
  envelopeCount_ = clampedSum(envelopeCount_, remaining);
  ownValue_ = std::clamp(ownValue_ - ownIncrement_ * span, -kSpeedRewindLimit, kSpeedRewindLimit);
  envelopeLevel_ =
      std::clamp(envelopeLevel_ - envelopeIncrement_ * span, -kSpeedRewindLimit, kSpeedRewindLimit);
  // The result is ignored because publish must follow even at an unchanged speed: the rewound
  // states have to be carried forward to the end of a span again.
  retime(speed);
  publish();
}
