#include "engine/effects/Distortion.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineConstants.h"
#include "modules/TypeTag.h"

namespace {

constexpr const char* kTypeItems = "Hard  Soft  Modula";

// The hard curve's knee: the divisor never falls below 0.001, so the curve stays finite at
// full strength and saturates towards +-0.4.
constexpr float kHardCeiling = 0.4f;
constexpr float kHardKnee = 1.001f;
// "Modula" keeps its strength off both ends of the range, as the stream may carry anything.
constexpr float kModulaMinStrength = 0.00001f;
constexpr float kModulaMaxStrength = 0.99f;
constexpr float kStepFraction = 1.0f / kControlStepSamples;

template <bool kReplace>
inline void emit(float* out, float y) {
  if (kReplace)
    *out = y;
  else
    *out += y;
}

// fmin/fmax pick the number when the other operand is NaN, so a broken stream entry still
// gives a strength inside the range.
inline float clampStrength(float v) {
  return std::fmin(std::fmax(v, kModulaMinStrength), kModulaMaxStrength);
}

}  // namespace

Distortion::HardCurve Distortion::HardCurve::at(float intensity) {
  const float k = std::sqrt(std::sqrt(intensity));
  return {1.0f - k, kHardKnee - k, kHardCeiling * k};
}

uint32_t Distortion::typeTag() const {
  return ::typeTag("VD01");
}

void Distortion::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  ParamDesc* row = table_->row(0);
  // clang-format off
  table_->defineVersion();
  row[kOnOff]  .defineOnOff  ("S0 On/Off", 1);
  row[kIntense].defineNumeric("Intense",   "%", 0.0f, 0,   100,  2, 0,   0);
  row[kType]   .defineList   ("Type ",     "",  0,    2,   6,    0, kTypeItems);
  // clang-format on
  table_->finalize();
}

float Distortion::reportValue(int32_t which) {
  return currentRow_ && which == kReportIntensity ? param(kIntense).realValue() : 0.0f;
}

void Distortion::setSources(const float* intensity, const float* amplitude) {
  intensityStream_ = intensity;
  amplitudeStream_ = amplitude;
}

void Distortion::process(int32_t samples) {
  if (!currentRow_ || samples <= 0) return;
  const float* in = sharedBuses_[0];
  float* out = currentBuses_[0];
  if (!in || !out) return;
  if (in == out)
    shapeReplacing(out, samples);
  else
    shapeAdding(in, out, samples);
}

void Distortion::shapeAdding(const float* in, float* out, int32_t samples) {
  processType<false>(param(kType).value(), in, out, samples);
}

void Distortion::shapeReplacing(float* buffer, int32_t samples) {
  processType<true>(param(kType).value(), buffer, buffer, samples);
}

template <bool kReplace>
void Distortion::processType(int32_t type, const float* in, float* out, int32_t samples) {
  const float intensity = param(kIntense).realValue();
  switch (type) {
    case kHard:
      processHard<kReplace>(in, out, samples, intensity);
      break;
    case kSoft:
      processSoft<kReplace>(in, out, samples, intensity);
      break;
    case kModula:
      // Nothing wires the streams of "Modula" in this product; a program that selects it then
      // sounds like the hard curve at "Intense" rather than falling silent.
      if (intensityStream_ && amplitudeStream_)
        processModula<kReplace>(in, out, samples);
      else
        processHard<kReplace>(in, out, samples, intensity);
      break;
    default:
      break;
  }
}

template <bool kReplace>
void Distortion::processHard(const float* in, float* out, int32_t samples, float intensity) {
  const HardCurve c = HardCurve::at(intensity);
  for (int32_t i = 0; i < samples; ++i) {
    const float x = in[i];
    emit<kReplace>(out + i, (c.ceiling / (std::fabs(x) + c.knee) + c.dry) * x);
  }
}

template <bool kReplace>
void Distortion::processSoft(const float* in, float* out, int32_t samples, float intensity) {
  const SoftCurve c = SoftCurve::at(intensity);
  for (int32_t i = 0; i < samples; ++i) {
    const float x = in[i];
    emit<kReplace>(out + i, ((1.0f - std::fabs(x)) * 4.0f + 1.0f) * x * c.wet + c.dry * x);
  }
}

template <bool kReplace>
void Distortion::processModula(const float* in, float* out, int32_t samples) {
  const float* strengthEntry = intensityStream_;
  const float* levelEntry = amplitudeStream_;
  float amplitude = amplitude_;
  float step = amplitudeStep_;
  float target = amplitudeTarget_;
  // One stream entry per control step; the level ramps towards it over the step's 8 samples.
  for (int32_t start = 0; start < samples; start += kControlStepSamples) {
    target = *levelEntry++;
    step = (target - amplitude) * kStepFraction;
    const float k = std::sqrt(std::sqrt(clampStrength(*strengthEntry++)));
    const float dry = 1.0f - k;
    const float knee = kHardKnee - k;
    const float ceiling = kHardCeiling * k;
    const int32_t end = std::min(start + kControlStepSamples, samples);
    for (int32_t i = start; i < end; ++i) {
      amplitude += step;
      const float x = in[i];
      emit<kReplace>(out + i, (x * dry + x / (std::fabs(x) + knee) * ceiling) * amplitude);
    }
  }
  amplitude_ = amplitude;
  amplitudeStep_ = step;
  amplitudeTarget_ = target;
}
