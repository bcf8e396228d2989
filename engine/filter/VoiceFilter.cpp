#include "engine/filter/VoiceFilter.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineConstants.h"
#include "engine/filter/FilterCoefficients.h"
#include "modules/TypeTag.h"

namespace {

constexpr float kMinimumRate = 22000.0f;
constexpr float kReferenceRate = 44100.0f;
constexpr float kCutoffPerHz = 0.00005f;              // 20000 Hz = 1.0
constexpr float kMinimumCutoff = 0.001f;              // 20 Hz, keeps the logarithm finite
constexpr float kOctavesPerNaturalLog = 0.18033688f;  // 1 / (8 ln 2)
constexpr float kResonancePerPercent = 0.01f;
constexpr float kStepFraction = 1.0f / kControlStepSamples;
constexpr const char* kTypeItems = "LP12LP24HP12HP24BP12BP24BR12BR24";

// Limits of the low-pass state. At high resonance they bound the stage's energy, so the filter
// cannot run away; the tighter one applies where the state feeds a second stage or is limited
// before the step.
constexpr double kOutputLimit = 1.0;
constexpr double kStageLimit = 0.75;

inline double limit(double v, double bound) {
  return std::min(std::max(v, -bound), bound);
}

// One state-variable step with input u and damping d; the second stages run with d = 1.
inline void stateVariable(double u, double d, double f, double& low, double& high, double& band) {
  high = u - low - d * band;
  band += f * high;
  low += f * band;
}

}  // namespace

uint32_t VoiceFilter::typeTag() const {
  return ::typeTag("VFS0");
}

void VoiceFilter::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  ParamDesc* row = table_->row(0);
  // clang-format off
  table_->defineVersion();
  row[kOffOn]    .defineOnOff  ("OffOn",     1);
  row[kType]     .defineList   ("Type ",     "", 1,    8,     4,    1, kTypeItems);
  row[kCutoff]   .defineNumeric("Cutoff",    "", 4.0f, 40,   20000, 0, 20000, 0);
  row[kResonance].defineNumeric("Resonance", "", 0.0f, 0,    100,   0, 0,     0);
  row[kRoutBal]  .defineNumeric("RoutBal",   "", 0.0f, -100, 100,   2, 0,     0);
  row[kCutKeyF]  .defineNumeric("Cut KeyF",  "", 0.0f, 0,    100,   2, 0,     0);
  // clang-format on
  table_->finalize();
}

float VoiceFilter::reportValue(int32_t which) {
  if (!currentRow_) return 0.0f;
  switch (which) {
    case kReportCutoff: {
      float cutoff = param(kCutoff).realValue() * kCutoffPerHz;
      if (cutoff < kMinimumCutoff) cutoff = kMinimumCutoff;
      applyKeyTracking(cutoff, param(kCutKeyF).realValue());
      return 1.0f - std::log(1.0f / cutoff) * kOctavesPerNaturalLog;
    }
    case kReportResonance:
      return param(kResonance).realValue() * kResonancePerPercent;
    case kReportUnity:
      return 1.0f;
    default:
      return 0.0f;
  }
}

void VoiceFilter::startNote(int32_t instrument, const NoteEvent& event, bool stolen) {
  AudioProcessor::startNote(instrument, event, stolen);
  if (!currentRow_ || stolen) return;
  amplitude_ = 0.0f;
  stage1_ = StageState{};
  stage2_ = StageState{};
}

void VoiceFilter::setSampleRate(float rate) {
  if (!(rate > 0.0f)) return;
  rateScale_ = std::clamp(kReferenceRate / rate, 0.1f, 1.0f);
  AudioProcessor::setSampleRate(rate);
}

bool VoiceFilter::activate() {
  AudioProcessor::activate();
  ready_ = cutoffStream_ && resonanceStream_ && amplitudeStream_ && sampleRate_ > kMinimumRate;
  return ready_;
}

void VoiceFilter::setSources(const float* cutoff, const float* resonance, const float* amplitude,
                             const float* spare) {
  cutoffStream_ = cutoff;
  resonanceStream_ = resonance;
  amplitudeStream_ = amplitude;
  spareStream_ = spare;
  refresh();
}

void VoiceFilter::process(int32_t samples) {
  if (!currentRow_ || !ready_ || samples <= 0) return;
  float* out = currentBuses_[0];
  const float* in = sharedBuses_[0];
  if (!out || !in) return;
  filterAdding(in, out, samples);
}

void VoiceFilter::filterAdding(const float* in, float* out, int32_t samples) {
  samples = std::min(samples, kMaxChunkSamples);
  if (!param(kOffOn).isOn()) {
    processBypass(in, out, samples);
    return;
  }
  // The type is decided once per call; each has its own loop.
  switch (param(kType).value()) {
    case kLp12:
      processType<kLp12>(in, out, samples);
      break;
    case kLp24:
      processType<kLp24>(in, out, samples);
      break;
    case kHp12:
      processType<kHp12>(in, out, samples);
      break;
    case kHp24:
      processType<kHp24>(in, out, samples);
      break;
    case kBp12:
      processType<kBp12>(in, out, samples);
      break;
    case kBp24:
      processType<kBp24>(in, out, samples);
      break;
    case kBr12:
      processType<kBr12>(in, out, samples);
      break;
    case kBr24:
      processType<kBr24>(in, out, samples);
      break;
    default:
      break;
  }
}

// "OffOn" off: the input reaches the filter bus scaled only by the interpolated amplitude; the
// cutoff and resonance streams are not read and the stage state is left as it is.
void VoiceFilter::processBypass(const float* in, float* out, int32_t samples) {
  const float* amplitudeEntry = amplitudeStream_;
  float amplitude = amplitude_;
  float target = amplitudeTarget_;
  float step = amplitudeStep_;
  for (int32_t start = 0; start < samples; start += kControlStepSamples) {
    target = *amplitudeEntry++;
    step = (target - amplitude) * kStepFraction;
    const int32_t end = std::min(start + kControlStepSamples, samples);
    for (int32_t i = start; i < end; ++i) {
      amplitude += step;
      out[i] += amplitude * in[i];
    }
  }
  amplitude_ = amplitude;
  amplitudeTarget_ = target;
  amplitudeStep_ = step;
}

// A control step at the first sample of the call and every 8 samples after it reads one entry
// of each stream: the coefficients are then held for the step and the amplitude moves to the
// step's entry in eight equal increments. A partial last step still reads its whole entry.
//
// Clamps on the low-pass state written before a stage limit the value carried over from the
// previous sample; those after it limit the new value, which y and the next sample then use.
template <int32_t kKind>
void VoiceFilter::processType(const float* in, float* out, int32_t samples) {
  const float* cutoffEntry = cutoffStream_;
  const float* resonanceEntry = resonanceStream_;
  const float* amplitudeEntry = amplitudeStream_;
  double l1 = stage1_.low, h1 = stage1_.high, b1 = stage1_.band;
  double l2 = stage2_.low, h2 = stage2_.high, b2 = stage2_.band;
  float amplitude = amplitude_;
  float target = amplitudeTarget_;
  float step = amplitudeStep_;
  FilterCoefficients c;
  for (int32_t start = 0; start < samples; start += kControlStepSamples) {
    c = FilterCoefficients::at(*cutoffEntry++, *resonanceEntry++, rateScale_);
    target = *amplitudeEntry++;
    step = (target - amplitude) * kStepFraction;
    const double f = c.f;
    const double k = c.k;
    const double highpassGain = c.highpassGain;
    const int32_t end = std::min(start + kControlStepSamples, samples);
    for (int32_t i = start; i < end; ++i) {
      amplitude += step;
      const double x = in[i];
      double y;
      if constexpr (kKind == kLp12) {
        stateVariable(x, k, f, l1, h1, b1);
        l1 = limit(l1, kOutputLimit);
        y = l1;
      } else if constexpr (kKind == kLp24) {
        l1 = limit(l1, kStageLimit);
        stateVariable(x, k, f, l1, h1, b1);
        stateVariable(l1, 1.0, f, l2, h2, b2);
        l2 = limit(l2, kOutputLimit);
        y = l2;
      } else if constexpr (kKind == kHp12 || kKind == kHp24) {
        l1 = limit(l1, kStageLimit);
        h1 = highpassGain * (x - l1 - k * b1);
        b1 += f * h1;
        l1 += f * b1;
        if constexpr (kKind == kHp24) {
          stateVariable(h1, 1.0, f, l2, h2, b2);
          y = h2;
        } else {
          y = h1;
        }
      } else if constexpr (kKind == kBp12 || kKind == kBp24) {
        l1 = limit(l1, kStageLimit);
        stateVariable(x, k, f, l1, h1, b1);
        if constexpr (kKind == kBp24) {
          stateVariable(b1, 1.0, f, l2, h2, b2);
          y = b2;
        } else {
          y = b1;
        }
      } else if constexpr (kKind == kBr12) {
        stateVariable(x, k, f, l1, h1, b1);
        l1 = limit(l1, kOutputLimit);
        y = l1 + h1;
      } else {
        static_assert(kKind == kBr24, "one loop per filter type");
        stateVariable(x, k, f, l1, h1, b1);
        l1 = limit(l1, kStageLimit);
        stateVariable(l1 + h1, 1.0, f, l2, h2, b2);
        l2 = limit(l2, kOutputLimit);
        y = h2 + l2;
      }
      out[i] += amplitude * static_cast<float>(y);
    }
  }
  stage1_ = StageState{l1, h1, b1};
  stage2_ = StageState{l2, h2, b2};
  amplitude_ = amplitude;
  amplitudeTarget_ = target;
  amplitudeStep_ = step;
  g_ = c.g;
  k_ = c.k;
  f_ = c.f;
}
