/*
 * Generates a voice's low-frequency wave as straight segments for the owner to integrate. Planning
 * works on private copies of value, increment and count: takeOutputs reads the owner's progress
 * into them, a planning method changes them, and publish writes them back. Sine, triangle,
 * sawtooth and square follow segment lists, while noise and sample and hold walk through a table
 * of random values. The stage is accordingly either a segment index or a table index, and the next
 * plan continues from it.
 */
#include "engine/modulators/Lfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/modulators/LfoWaveforms.h"
#include "modules/TypeTag.h"

namespace {

constexpr const char* kWaveformItems = "Sine  TriangSawtooSquareNoise Sam&Ho";
// The note values: "Off" (value -13), then -12..26. The voice LFO's list spells it " Off ".
constexpr const char* kNoteValueItems =
    "Off  16/1*16/1 16/1T 8/1* 8/1  8/1T 4/1* 4/1  4/1T 2/1* 2/1  2/1T 1/1* 1/1  1/1T 1/2* 1/2 "
    " 1/2T 1/4* 1/4  1/4T 1/8* 1/8  1/8T1/16*1/16 1/16T1/32*1/32 1/32T 1/64 5/16 7/16 9/16 5/8 "
    "11/1613/16 7/8 15/16";

// Below this tempo, frequency() falls back to the "Hz" parameter even when a note value is chosen.
constexpr float kMinimumSyncTempo = 6.0f;      // beats per minute
constexpr float kRandomCycleShare = 0.03125f;  // a shared cycle spans 32 noise periods
// Wide enough for a segment of one step to cross the whole range from -1 to 1.
constexpr float kMaxPeriodicIncrement = 2.0f;
constexpr float kMaxRandomIncrement = 1.0f;
constexpr int32_t kStandstillSteps = 8;  // a period without a single step holds this long
// Just under 256, so phase 1.0 lands at the end of entry 255 and not on an index of 256.
constexpr double kSeekScale = 255.999999999744;

// Converts a non-negative step count to whole steps within 1..kNeverCount (NaN: never).
int32_t wholeSteps(float steps) {
  if (!(steps < static_cast<float>(kNeverCount))) return kNeverCount;
  return std::max(static_cast<int32_t>(steps), 1);
}

// Each LFO without the plug-in's generator gets a sequence of its own.
uint32_t nextOwnSeed() {
  // The counter is atomic so that instances created on different threads still get different
  // seeds: 1, 7920, 15839 and so on. Only uniqueness matters, hence the relaxed order.
  static std::atomic<uint32_t> instances{0};
  return 1u + 7919u * instances.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Lfo::Lfo() : ownRandomState_(nextOwnSeed()) {
  fillRandomTable();
}

uint32_t Lfo::typeTag() const {
  return ::typeTag("ML02");
}

void Lfo::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  ParamDesc* row = table_->row(0);
  // clang-format off
  table_->defineVersion();
  row[kOnOff]    .defineOnOff  ("S0 On/Off", 1);
  row[kWaveform] .defineList   ("Waveform", "", 0, 5, 6, kTriangle, kWaveformItems);
  row[kFrequency].defineNumeric("Frequency", "Hz", 4.0f, 4, 3200, 2, 100, 0);
  row[kSync]     .defineOnOff  ("Sync", 1);
  row[kNoteValue].defineList   ("Frequency", "Notes", -13, 26, 5, kNoteValueOff, kNoteValueItems);
  row[kSymmetry] .defineNumeric("Symmetry", "%", 0.0f, 4, 96, 2, 50, 0);
  // clang-format on
  table_->finalize();
}

// Switching "Sync" off is turned into the note value "Off", the list's minimum, which makes the
// frequency come from the "Hz" parameter; the switch itself then goes back on. Index -1 is handled
// like a change of the switch.
void Lfo::changed(int32_t instrument, int32_t index) {
  ControlSource::changed(instrument, index);
  if ((index != -1 && index != kSync) || !table_ || !table_->isValid()) return;
  ParamDesc& sync = table_->at(instrument, kSync);
  if (sync.isOn()) return;
  ParamDesc& noteValue = table_->at(instrument, kNoteValue);
  noteValue.setValue(noteValue.min());
  sync.setValue(1);
}

// --- Random numbers ---------------------------------------------------------------------------

void Lfo::setRandomSource(RandomSource* source) {
  // The refill draws one number per table entry from the new source and so advances a shared
  // sequence.
  randomSource_ = source;
  fillRandomTable();
}

int32_t Lfo::drawRandom() {
  if (randomSource_) return randomSource_->random15() & 0x7FFF;
  // A linear congruential step that relies on unsigned wrap-around. The result is taken from bits
  // 16 to 30, because the low bits of such a generator repeat after short periods.
  ownRandomState_ = ownRandomState_ * 214013u + 2531011u;
  return static_cast<int32_t>(ownRandomState_ >> 16 & 0x7FFF);
}

void Lfo::fillRandomTable() {
  for (uint8_t& entry : randomTable_) entry = static_cast<uint8_t>(drawRandom() & 0xFF);
}

// The mask wraps any index into the table, which requires kRandomValues to be a power of two. Byte
// 0 maps to -1 and byte 255 to 1.
float Lfo::randomValue(int32_t entry) const {
  return static_cast<float>(randomTable_[entry & (kRandomValues - 1)]) / 255.0f * 2.0f - 1.0f;
}

// --- Parameters -------------------------------------------------------------------------------

int32_t Lfo::waveform() const {
  return currentRow_ ? std::clamp(param(kWaveform).value(), 0, static_cast<int32_t>(kSampleHold))
                     : kTriangle;
}

// Tells only whether a note value is chosen; the tempo is not looked at.
bool Lfo::isTempoSynced(int32_t instrument) const {
  return table_ && table_->isValid() && table_->at(instrument, kNoteValue).value() > kNoteValueOff;
}

float Lfo::frequency() const {
  if (!currentRow_) return 0.0f;
  const int32_t noteValue = param(kNoteValue).value();
  if (noteValue > kNoteValueOff && tempo_ >= kMinimumSyncTempo) return syncFrequency(noteValue);
  return param(kFrequency).realValue();
}

// Cycles per control step, read from the given instrument's set and not from the current row, so
// it does not depend on a note having started.
double Lfo::phaseIncrement(int32_t instrument) const {
  if (!(samplePeriod_ > 0.0f) || !table_ || !table_->isValid()) return 0.0;
  if (instrument < 0 || instrument >= table_->setCount()) return 0.0;
  const ParamDesc* set = table_->row(instrument);
  const int32_t noteValue = set[kNoteValue].value();
  double hertz = noteValue > kNoteValueOff ? syncFrequency(noteValue) : set[kFrequency].realValue();
  // A random value lasts an eighth of a period, so the 256 values that a phase cycle spans take 32
  // periods.
  if (set[kWaveform].value() >= kNoise) hertz *= kRandomCycleShare;
  return hertz / static_cast<double>(controlRate());
}

// --- Segments ---------------------------------------------------------------------------------

float Lfo::segmentFraction(const LfoSegment& s) const {
  const float fraction = static_cast<float>(s.durationPercent) / 100.0f;
  const float symmetry = param(kSymmetry).realValue();
  if (symmetry >= 0.499f && symmetry <= 0.501f) return fraction;
  return s.secondHalf ? fraction * 2.0f * (1.0f - symmetry) : fraction * 2.0f * symmetry;
}

// Each segment is a whole number of steps; the fractions left over are carried into the next
// segment, so the period is exact on average.
int32_t Lfo::segmentLength(float fraction) {
  const float x = safeDivide(controlRate(), frequency()) * keyTimeFactor_ * velocityTimeFactor_ *
                      std::exp2(-2.0f * speedModulation_) * fraction +
                  durationCarry_;
  if (!(x < static_cast<float>(kNeverCount))) {
    durationCarry_ = 0.0f;
    return kNeverCount;
  }
  const int32_t steps = static_cast<int32_t>(x);
  durationCarry_ = x - static_cast<float>(steps);
  return steps;
}

// Segments of duration 0 (and segments too short for one step) are jumps: the value takes
// their end level and planning goes on with the next segment.
void Lfo::planPeriodic(int32_t firstSegment) {
  if (!currentRow_ || !(controlRate() > 1.0f)) return;
  const int32_t shape = waveform();
  const LfoSegment* segments = lfoSegments(shape);
  const int32_t segmentCount = lfoSegmentCount(shape);
  int32_t index = firstSegment;
  float start = 0.0f;
  float target = 0.0f;
  int32_t steps = 0;
  for (int32_t jumps = 0;; ++jumps) {
    // A period in which no segment lasts a step stands still for a moment.
    if (jumps >= segmentCount) {
      ownIncrement_ = 0.0f;
      ownCount_ = kStandstillSteps;
      return;
    }
    start = ownValue_;
    if (index >= segmentCount) index = 0;
    // Each period restarts from exactly 0, so rounding errors of the owner's additions cannot
    // build up from one period to the next.
    if (index == 0) {
      ownValue_ = 0.0f;
      start = 0.0f;
    }
    target = segments[index].level();
    steps = segmentLength(segmentFraction(segments[index]));
    if (steps >= 1) break;
    ownValue_ = target;
    ++index;
  }
  stage_ = index;
  stageTarget_ = target;
  ownIncrement_ = std::clamp(safeDivide(target - start, static_cast<float>(steps)),
                             -kMaxPeriodicIncrement, kMaxPeriodicIncrement);
  ownCount_ = std::min(steps, kNeverCount);
}

// Eight random values per period: 2 Hz at a control rate of 6000 gives 375 steps each. No fraction
// is carried here.
int32_t Lfo::randomStepLength() const {
  return wholeSteps(safeDivide(1.0f, frequency()) * keyTimeFactor_ * velocityTimeFactor_ *
                    std::exp2(-2.0f * speedModulation_) * controlRate() * 0.125f);
}

// Noise moves in straight lines between random values; sample and hold jumps and holds.
void Lfo::randomStep(bool hold) {
  stage_ = (stage_ + 1) & (kRandomValues - 1);
  const float target = randomValue(stage_);
  stageTarget_ = target;
  ownCount_ = randomStepLength();
  if (hold) {
    ownValue_ = target;
    ownIncrement_ = 0.0f;
  } else {
    // Measured from the value really reached, so a remainder left by rounding or by the clamp is
    // made up on the way to the next value.
    ownIncrement_ = std::clamp((target - ownValue_) / static_cast<float>(ownCount_),
                               -kMaxRandomIncrement, kMaxRandomIncrement);
  }
}

void Lfo::noiseStep() {
  randomStep(false);
}

void Lfo::sampleHoldStep() {
  randomStep(true);
}

// The waveform is read anew each time, so a change takes effect at the next segment. A table index
// left over from noise that exceeds the segment list makes planPeriodic start at segment 0.
void Lfo::planNextWave() {
  if (!currentRow_) return;
  switch (waveform()) {
    case kNoise:
      noiseStep();
      break;
    case kSampleHold:
      sampleHoldStep();
      break;
    default:
      planPeriodic(stage_ + 1);
      break;
  }
}

void Lfo::seekPhase(double phase) {
  if (!currentRow_ || !(controlRate() > 1.0f)) return;
  const double p = std::isfinite(phase) ? std::clamp(phase, 0.0, 1.0) : 0.0;
  const int32_t shape = waveform();
  if (shape < kNoise) {
    const LfoSegment* segments = lfoSegments(shape);
    const int32_t segmentCount = lfoSegmentCount(shape);
    double begin = 0.0;
    int32_t found = -1;
    double end = 0.0;
    for (int32_t i = 0; i < segmentCount; ++i) {
      const float fraction = segmentFraction(segments[i]);
      // The last end is forced to 1.0, so rounding in the summed fractions cannot leave a phase
      // near 1 without a segment.
      end = i == segmentCount - 1 ? 1.0 : begin + fraction;
      if (fraction > 0.0f && end >= p) {
        found = i;
        break;
      }
      begin = end;
    }
    if (found < 0) return;
    const float f = static_cast<float>(std::clamp(safeDivide(p - begin, end - begin), 0.0, 1.0));
    const int32_t steps = segmentLength(segmentFraction(segments[found]));
    stage_ = found;
    // The previous segment's end level is also right after a jump, since a jump's level is where
    // the wave continues. Before segment 0 the level is 0, as in planPeriodic.
    const float startLevel = found > 0 ? segments[found - 1].level() : 0.0f;
    const float endLevel = segments[found].level();
    stageTarget_ = endLevel;
    // A quarter into a segment of 200 steps from 0 to 1, the value is 0.25 and 150 steps remain at
    // 0.005 each.
    ownCount_ = wholeSteps(static_cast<float>(steps) * (1.0f - f));
    ownValue_ = startLevel + (endLevel - startLevel) * f;
    ownIncrement_ =
        std::clamp(safeDivide(endLevel - ownValue_, static_cast<float>(ownCount_)), -1.0f, 1.0f);
    return;
  }
  // Noise and sample and hold: between random value i and the next one.
  const double x = p * kSeekScale;
  const int32_t i = std::clamp(static_cast<int32_t>(x), 0, kRandomValues - 1);
  const float f = static_cast<float>(x - i);
  const float a = randomValue(i);
  // The stage names the entry being approached, as after randomStep, so the next step goes on to
  // the entry after it.
  stage_ = (i + 1) & (kRandomValues - 1);
  const float b = randomValue(stage_);
  stageTarget_ = b;
  const float valueSteps =
      static_cast<float>(wholeSteps(safeDivide(1.0f, frequency()) * controlRate() * 0.125f));
  ownCount_ = wholeSteps(valueSteps * (1.0f - f));
  if (shape == kNoise) {
    ownValue_ = a + (b - a) * f;
    ownIncrement_ = std::clamp((b - ownValue_) / static_cast<float>(ownCount_), -1.0f, 1.0f);
  } else {
    // Sample and hold sounds the entry the stage names, just as randomStep leaves it.
    ownValue_ = b;
    ownIncrement_ = 0.0f;
  }
}

// --- Publishing and timing --------------------------------------------------------------------

void Lfo::publish() {
  if (!wired_) return;
  *countOut_ = ownCount_;
  *valueOut_ = ownValue_;
  *incrementOut_ = ownIncrement_;
}

// The owner adds increments and counts down in its own cells, so the private copies are out of
// date by the time the next plan is made.
void Lfo::takeOutputs() {
  if (!wired_) return;
  ownCount_ = *countOut_;
  ownValue_ = *valueOut_;
  ownIncrement_ = *incrementOut_;
}

// Keeps the level the segment heads for and changes only the time to get there. With 100 steps
// left at 0.005, going from speed 0 to 1 leaves 25 steps at 0.02.
bool Lfo::retime(float speed) {
  if (speed == speedModulation_) return false;
  const float count = static_cast<float>(ownCount_);
  const float end = std::clamp(count * ownIncrement_ + ownValue_, -1.0f, 1.0f);
  ownCount_ = wholeSteps(count * std::exp2(2.0f * (speedModulation_ - speed)) + 0.5f);
  ownIncrement_ = (end - ownValue_) / static_cast<float>(ownCount_);
  speedModulation_ = speed;
  return true;
}

void Lfo::setSpeed(float speed) {
  if (!wired_) return;
  // Needed before retime, which works from the remaining count and the present value.
  takeOutputs();
  if (retime(speed)) publish();
}

void Lfo::setPhase(double phase) {
  if (!currentRow_ || !wired_) return;
  seekPhase(phase);
  publish();
}

// --- Notes ------------------------------------------------------------------------------------

void Lfo::startWave(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) {
  ControlSource::noteOn(instrument, event, stolen, legato);
  if (!currentRow_ || !wired_) return;
  ownValue_ = stolen ? *valueOut_ : 0.0f;
  if (legato) return;
  keyTimeFactor_ = 1.0f;
  velocityTimeFactor_ = 1.0f;
  ownCount_ = 0;
  ownIncrement_ = 0.0f;
  switch (waveform()) {
    case kNoise:
      // A random entry point lets notes differ although the table stays the same; noiseStep moves
      // on one entry before it reads.
      stage_ = drawRandom() % kRandomValues;
      noiseStep();
      break;
    case kSampleHold:
      stage_ = drawRandom() % kRandomValues;
      sampleHoldStep();
      break;
    default:
      planPeriodic(0);
      break;
  }
}

void Lfo::noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) {
  startWave(instrument, event, stolen, legato);
  // On a stolen voice the owner's cells keep running the old segment to its end. The new stage
  // takes effect at the following nextSegment, which avoids a jump in the output at the note-on.
  if (!stolen) publish();
}

void Lfo::nextSegment() {
  if (!wired_) return;
  takeOutputs();
  planNextWave();
  publish();
}
