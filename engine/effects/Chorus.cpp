/*
 * Adds a stereo chorus to the output buses by reading one delay line at slowly moving positions.
 * Parameter changes are turned into delays, LFO rates and a signed wet level; the audio loops pick
 * these up once per call and advance the LFOs once per control step. Each step sets a constant
 * read speed per tap, so delays glide instead of jumping. A sample rate must be set before
 * activate(), and resume() clears the line and restarts the LFOs.
 */
#include "engine/effects/Chorus.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineConstants.h"
#include "modules/TypeTag.h"

namespace {

constexpr float kCentreDepth = 0.66666f;  // centre LFO swing of taps 1 and 2, of t0
constexpr float kSpreadDepth = 0.75f;     // slow / fast LFO swing of taps 3 and 4
constexpr float kSlowSpreadFactor = 1.25f;
constexpr float kFastSpreadFactor = 1.45f;
constexpr double kMinTapRate = 0.8;  // read speed limits, samples per sample
constexpr double kMaxTapRate = 1.25;
constexpr double kStepFraction = 1.0 / kControlStepSamples;
// The write index only grows while audio runs; pulling it back past this limit keeps it far from
// integer overflow.
constexpr int32_t kRebaseLimit = 1000000;
constexpr float kMaxTimeSeconds = 0.005f;  // "Chorus Time" at its maximum
constexpr float kMaxTimeSpread = 0.9f;
// The longest delay any tap can aim at, per sample of rate, with room for LFO values a hair
// beyond +-1; the steady-state lag of 8 samples and the interpolation's second sample on top.
constexpr float kLongestDelayPerRate =
    (1.0f + kSpreadDepth) * (kMaxTimeSpread * kSlowSpreadFactor + 1.0f) * kMaxTimeSeconds * 1.1f;
constexpr int32_t kLineHeadroom = kControlStepSamples + 2;
constexpr int32_t kLfoFrequencyScale = 100;  // the LFO's "Frequency" is in hundredths of Hz

const NoteEvent kLfoNote{60, 100};

int32_t lineLengthFor(float rate) {
  // At 48000 Hz the longest delay is 981.75 samples, rounded up to 982, and the headroom makes
  // 992. Doubling keeps a power-of-two length, which the index mask depends on.
  const int32_t needed =
      static_cast<int32_t>(std::ceil(rate * kLongestDelayPerRate)) + kLineHeadroom;
  int32_t length = Chorus::kMinimumLineLength;
  while (length < needed) length *= 2;
  return length;
}

// Linear interpolation between the two samples around position p (p >= 0).
inline float readTap(const float* line, int32_t mask, double p) {
  // Truncation equals rounding down only for non-negative positions. Position 10.25 blends 0.75 of
  // sample 10 with 0.25 of sample 11, and the mask wraps each index separately at the end of the
  // line.
  const int32_t i = static_cast<int32_t>(p);
  const float f = static_cast<float>(p - i);
  return (1.0f - f) * line[i & mask] + f * line[(i + 1) & mask];
}

// Read speed that brings a tap from p to `writeIndex - delay` within one control step. A
// negative delay would read ahead of the newest sample (the oldest part of the line): the
// tap stops at the newest instead.
inline double tapRate(int32_t writeIndex, float delay, double p) {
  const double target = writeIndex - static_cast<double>(std::max(delay, 0.0f));
  // A tap settles at speed 1 when it trails its target by 8 samples: with write index 1000, delay
  // 96 and p = 896, the target is 904 and the speed 8 / 8 = 1. From p = 900 the result 0.5 is
  // raised to 0.8, so large delay changes are spread over several steps and the pitch bend stays
  // bounded.
  return std::clamp((target - p) * kStepFraction, kMinTapRate, kMaxTapRate);
}

}  // namespace

Chorus::Chorus() {
  // The LFOs publish their segments straight into these members through the pointers, so the
  // object must stay at its address once constructed.
  lfos_[kCentreLfo].setOutputs(&centre_.value, &centre_.increment, &centre_.count);
  lfos_[kSlowLfo].setOutputs(&slow_.value, &slow_.increment, &slow_.count);
  lfos_[kFastLfo].setOutputs(&fast_.value, &fast_.increment, &fast_.count);
}

uint32_t Chorus::typeTag() const {
  return ::typeTag("VCH0");
}

void Chorus::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  // Whether the cell was empty has to be noted before adoptTable(), which may fill it.
  const bool creates = tableCell && !*tableCell;
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  ParamDesc* row = table_->row(0);
  // clang-format off
  table_->defineVersion();
  row[kOffOn]      .defineOnOff  ("OffOn",              1);
  row[kTime]       .defineNumeric("Chorus Time",        "ms", 4.0f, 1,   500,  2, 200, 0);
  row[kTimeSpread] .defineNumeric("Chorus TimeSpread",  "%",  0.0f, 0,   90,   2, 30,  0);
  row[kSpeed]      .defineNumeric("Chorus Speed",       "Hz", 4.0f, 20,  4000, 3, 500, 0);
  row[kSpeedSpread].defineNumeric("Chorus SpeedSpread", "%",  0.0f, 0,   90,   2, 30,  0);
  row[kWet]        .defineNumeric("Chorus Wet",         "%",  0.0f, 0,   100,  2, 60,  0);
  row[kMode]       .defineNumeric("Chorus Mode",        "",   0.0f, 0,   1,    0, 0,   0);
  row[kInvert]     .defineOnOff  ("Invert Signal",      0);
  // clang-format on
  table_->finalize();
  if (creates) currentRow_ = table_->row(0);
}

Lfo& Chorus::lfo(int32_t index) {
  return lfos_[std::clamp(index, 0, kLfoCount - 1)];
}

void Chorus::setSampleRate(float rate) {
  // Written as a negated comparison so that NaN is refused along with zero and negative rates.
  if (!(rate > 0.0f)) return;
  const int32_t length = lineLengthFor(rate);
  // An unchanged length keeps the line's contents and the tap positions. A new length changes the
  // mask, so old positions would point at the wrong samples and everything starts again from
  // silence.
  if (static_cast<int32_t>(line_.size()) != length) {
    line_.assign(static_cast<size_t>(length), 0.0f);
    lineMask_ = length - 1;
    writeIndex_ = kStartWriteIndex;
    std::fill(std::begin(position_), std::end(position_), 0.0);
  }
  AudioProcessor::setSampleRate(rate);
}

bool Chorus::activate() {
  AudioProcessor::activate();
  ready_ = sampleRate_ >= kMinimumRate && !line_.empty();
  return ready_;
}

void Chorus::resume() {
  if (!ready_) return;
  for (int32_t i : {kCentreLfo, kSlowLfo, kFastLfo}) {
    lfos_[i].setText(currentInstrument_, Lfo::kWaveform, "Triang");
    lfos_[i].noteOn(currentInstrument_, kLfoNote, false, false);
  }
  std::fill(std::begin(position_), std::end(position_), 0.0);
  writeIndex_ = kStartWriteIndex;
  // Forgetting the last mode makes the first four-tap call set up taps 3 and 4 again from tap 1.
  lastMode_ = 0;
  std::fill(line_.begin(), line_.end(), 0.0f);
}

void Chorus::parameterChanged(int32_t index) {
  if (!ready_ || !currentRow_) return;
  // Index -1 stands for all parameters. The LFO rates are touched only when a speed setting may
  // have changed; the delays and wet level are recomputed on every call.
  if (index == -1 || index == kSpeed || index == kSpeedSpread) setLfoRates();

  // Milliseconds become samples: 2 ms at 48000 Hz is 96. A spread of 0.3 then gives 1.375 * 96 =
  // 132 for the slow tap and 0.565 * 96 = 54.24 for the fast one.
  const float t0 = param(kTime).realValue() * sampleRate_ * 0.001f;
  const float spread = param(kTimeSpread).realValue();
  baseDelay_.store(t0, std::memory_order_relaxed);
  slowDelay_.store((spread * kSlowSpreadFactor + 1.0f) * t0, std::memory_order_relaxed);
  // Above a spread of about 0.69 this turns negative; tapRate() treats such a delay as zero.
  fastDelay_.store((1.0f - spread * kFastSpreadFactor) * t0, std::memory_order_relaxed);
  const float wet = param(kWet).realValue();
  // The sign carries the inversion, so the audio loops need no separate case and outputGain()
  // takes the absolute value.
  wet_.store(param(kInvert).isOn() ? -wet : wet, std::memory_order_relaxed);
}

void Chorus::setLfoRates() {
  // Integer parts of s, (1 - d) s and (1 + d) s in hundredths of Hz, computed on the stored
  // integers so that 0.500 Hz at 30 % gives exactly 0.35 and 0.65 Hz. The LFO's own range
  // lifts anything below 0.04 Hz.
  const ParamDesc& speed = param(kSpeed);
  const ParamDesc& spread = param(kSpeedSpread);
  const int64_t s = speed.value();
  const int64_t d = spread.value();
  const int64_t speedScale = speed.scale();
  const int64_t spreadScale = spread.scale();
  const int64_t centre = s * kLfoFrequencyScale / speedScale;
  const int64_t slow = (spreadScale - d) * s * kLfoFrequencyScale / (spreadScale * speedScale);
  const int64_t fast = (spreadScale + d) * s * kLfoFrequencyScale / (spreadScale * speedScale);
  // Indexed by LFO number below, so the order must match kCentreLfo, kSlowLfo, kFastLfo.
  const int64_t rates[] = {centre, slow, fast};
  for (int32_t i : {kCentreLfo, kSlowLfo, kFastLfo}) {
    lfos_[i].setValue(currentInstrument_, Lfo::kFrequency, static_cast<int32_t>(rates[i]));
    lfos_[i].setValue(currentInstrument_, Lfo::kNoteValue, Lfo::kNoteValueOff);
  }
}

float Chorus::outputGain(bool sharedOutput) const {
  const float wet = std::fabs(this->wet());
  const bool fourTaps = currentRow_ && param(kMode).value() == 1;
  // Four taps add more signal and so lower the gain further. A wet level of 0.6 gives 1 - 0.5 *
  // 0.6 = 0.7 with two taps and 0.64 with four.
  const float depth = fourTaps ? 0.6f : 0.5f;
  const float gain = 1.0f - depth * wet;
  // Both sides land in one buffer: each adds half.
  return sharedOutput ? gain * 0.5f : gain;
}

float Chorus::lfoValue(int32_t lfo) const {
  switch (lfo) {
    case kCentreLfo:
      return centre_.value;
    case kSlowLfo:
      return slow_.value;
    case kFastLfo:
      return fast_.value;
    default:
      return 0.0f;
  }
}

double Chorus::tapPosition(int32_t tap) const {
  return position_[std::clamp(tap, 0, kTapCount - 1)];
}

void Chorus::process(int32_t samples) {
  if (!ready_ || !currentRow_ || samples <= 0) return;
  const float* in = sharedBuses_[0];
  float* left = currentBuses_[0];
  float* right = currentBuses_[1];
  if (!in || !left || !right) return;
  chorusAdding(in, left, right, samples);
}

void Chorus::chorusAdding(const float* in, float* left, float* right, int32_t samples) {
  const int32_t mode = param(kMode).value();
  // Taps 3 and 4 stand still in two-tap mode while the write index runs on. On entering four-tap
  // mode they start from tap 1, which is already near its proper distance.
  if (mode == 1 && lastMode_ != 1) position_[kTap3] = position_[kTap4] = position_[kTap1];
  lastMode_ = mode;
  const float wet = this->wet();
  const float gain = outputGain(left == right);
  // The loops work on a copy that is written back only after a known mode has run; any other mode
  // leaves the positions and write index untouched.
  TapState taps;
  std::copy(std::begin(position_), std::end(position_), taps.position);
  std::copy(std::begin(rate_), std::end(rate_), taps.rate);
  taps.writeIndex = writeIndex_;
  switch (mode) {
    case 0:
      processTwoTaps(in, left, right, samples, wet, gain, taps);
      break;
    case 1:
      processFourTaps(in, left, right, samples, wet, gain, taps);
      break;
    default:
      return;
  }
  std::copy(std::begin(taps.position), std::end(taps.position), position_);
  std::copy(std::begin(taps.rate), std::end(taps.rate), rate_);
  writeIndex_ = taps.writeIndex;
  // Must follow the write-back, because rebasing works on the members and not on the local copy.
  if (writeIndex_ > kRebaseLimit) rebaseWriteIndex();
}

void Chorus::processTwoTaps(const float* in, float* left, float* right, int32_t samples, float wet,
                            float gain, TapState& taps) {
  float* const line = line_.data();
  const int32_t mask = lineMask_;
  const float t0 = baseDelay();
  double p1 = taps.position[kTap1], p2 = taps.position[kTap2];
  double r1 = taps.rate[kTap1], r2 = taps.rate[kTap2];
  int32_t w = taps.writeIndex;
  for (int32_t i = 0; i < samples; ++i) {
    // Steps are counted from the start of the call, and a partial one counts as whole: 20 samples
    // update the taps at 0, 8 and 16.
    if ((i & (kControlStepSamples - 1)) == 0) {
      centre_.value += centre_.increment;
      // The increment is applied before the count is checked, so a segment's last step is still
      // taken before the next segment replaces it.
      if (--centre_.count < 1) lfos_[kCentreLfo].nextSegment();
      const float m = kCentreDepth * centre_.value;
      // The two sides swing in opposite directions: with t0 = 96 and an LFO value of 0.5, the left
      // delay is 128 samples and the right 64.
      r1 = tapRate(w, (1.0f + m) * t0, p1);
      r2 = tapRate(w, (1.0f - m) * t0, p2);
    }
    const float x = in[i];
    // The input is stored before the taps are read, so a tap standing at the write position finds
    // this sample and not one from a whole line ago.
    line[w & mask] = x;
    ++w;
    const float tapLeft = readTap(line, mask, p1);
    const float tapRight = readTap(line, mask, p2);
    // Dry and wet are scaled together, and the result is added to what the bus already holds.
    addSample(&left, (tapLeft * wet + x) * gain);
    addSample(&right, (tapRight * wet + x) * gain);
    p1 += r1;
    p2 += r2;
  }
  taps.position[kTap1] = p1;
  taps.position[kTap2] = p2;
  taps.rate[kTap1] = r1;
  taps.rate[kTap2] = r2;
  taps.writeIndex = w;
}

// Works like the two-tap loop, with a slow tap joining the left side and a fast tap the right,
// each driven by its own LFO and base delay.
void Chorus::processFourTaps(const float* in, float* left, float* right, int32_t samples, float wet,
                             float gain, TapState& taps) {
  float* const line = line_.data();
  const int32_t mask = lineMask_;
  const float t0 = baseDelay();
  const float t1 = slowTapDelay();
  const float t2 = fastTapDelay();
  double p1 = taps.position[kTap1], p2 = taps.position[kTap2];
  double p3 = taps.position[kTap3], p4 = taps.position[kTap4];
  double r1 = taps.rate[kTap1], r2 = taps.rate[kTap2];
  double r3 = taps.rate[kTap3], r4 = taps.rate[kTap4];
  int32_t w = taps.writeIndex;
  for (int32_t i = 0; i < samples; ++i) {
    if ((i & (kControlStepSamples - 1)) == 0) {
      centre_.value += centre_.increment;
      --centre_.count;
      slow_.value += slow_.increment;
      fast_.value += fast_.increment;
      if (centre_.count < 1) lfos_[kCentreLfo].nextSegment();
      if (--slow_.count < 1) lfos_[kSlowLfo].nextSegment();
      if (--fast_.count < 1) lfos_[kFastLfo].nextSegment();
      const float m = kCentreDepth * centre_.value;
      r1 = tapRate(w, (1.0f + m) * t0, p1);
      r2 = tapRate(w, (1.0f - m) * t0, p2);
      // The slow tap subtracts its swing and the fast one adds it. With both LFOs at 0.5, t1 = 132
      // gives 82.5 samples and t2 = 54.24 gives 74.58.
      r3 = tapRate(w, (1.0f - kSpreadDepth * slow_.value) * t1, p3);
      r4 = tapRate(w, (kSpreadDepth * fast_.value + 1.0f) * t2, p4);
    }
    const float x = in[i];
    line[w & mask] = x;
    ++w;
    const float tapsLeft = readTap(line, mask, p3) + readTap(line, mask, p1);
    const float tapsRight = readTap(line, mask, p4) + readTap(line, mask, p2);
    addSample(&left, (tapsLeft * wet + x) * gain);
    addSample(&right, (tapsRight * wet + x) * gain);
    p1 += r1;
    p2 += r2;
    p3 += r3;
    p4 += r4;
  }
  taps.position[kTap1] = p1;
  taps.position[kTap2] = p2;
  taps.position[kTap3] = p3;
  taps.position[kTap4] = p4;
  taps.rate[kTap1] = r1;
  taps.rate[kTap2] = r2;
  taps.rate[kTap3] = r3;
  taps.rate[kTap4] = r4;
  taps.writeIndex = w;
}

void Chorus::rebaseWriteIndex() {
  // Positions stay small (and precise as doubles) and keep their distances to the write index.
  const int32_t length = static_cast<int32_t>(line_.size());
  // Index and positions drop by the same whole number of line lengths, so the mask still finds the
  // same cells. With length 1024, index 1000001 becomes 577 + 1024 = 1601 and position 999900.5
  // becomes 1500.5. The added length keeps the active taps from going negative, which readTap()
  // requires.
  const int32_t rebased = (writeIndex_ & lineMask_) + length;
  for (double& p : position_) p = rebased - (writeIndex_ - p);
  writeIndex_ = rebased;
}
