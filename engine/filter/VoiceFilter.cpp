#include "engine/filter/VoiceFilter.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineConstants.h"
#include "modules/TypeTag.h"

namespace {

constexpr float kMinimumRate = 22000.0f;
constexpr float kCutoffPerHz = 0.00005f;              // 20000 Hz = 1.0
constexpr float kOctavesPerNaturalLog = 0.18033688f;  // 1 / (8 ln 2)
constexpr const char* kTypeItems = "LP12LP24HP12HP24BP12BP24BR12BR24";

}  // namespace

uint32_t VoiceFilter::typeTag() const {
  return ::typeTag("VFS0");
}

void VoiceFilter::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  ParamDesc* row = table_->row(0);
  // clang-format off
  row[kVersion]  .defineNumeric("Version", "", 0.0f, 200, 9900, 2, 200, 0);
  row[kOffOn]    .defineOnOff  ("OffOn", 1);
  row[kType]     .defineList   ("Type ", "", 1, 8, 4, 1, kTypeItems);
  row[kCutoff]   .defineNumeric("Cutoff", "", 4.0f, 40, 20000, 0, 20000, 0);
  row[kResonance].defineNumeric("Resonance", "", 0.0f, 0, 100, 0, 0, 0);
  row[kRoutBal]  .defineNumeric("RoutBal", "", 0.0f, -100, 100, 2, 0, 0);
  row[kCutKeyF]  .defineNumeric("Cut KeyF", "", 0.0f, 0, 100, 2, 0, 0);
  // clang-format on
  table_->finalize();
}

float VoiceFilter::reportValue(int32_t which) {
  if (!currentRow_) return 0.0f;
  switch (which) {
    case kReportCutoff: {
      float cutoff = param(kCutoff).realValue() * kCutoffPerHz;
      if (cutoff < 0.001f) cutoff = 0.001f;
      applyKeyTracking(cutoff, param(kCutKeyF).realValue());
      return 1.0f - std::log(1.0f / cutoff) * kOctavesPerNaturalLog;
    }
    case kReportResonance:
      return param(kResonance).realValue() * 0.01f;
    case kReportUnity:
      return 1.0f;
    default:
      return 0.0f;
  }
}

void VoiceFilter::startNote(int32_t instrument, const NoteEvent& event, bool stolen) {
  AudioProcessor::startNote(instrument, event, stolen);
  if (currentRow_ && !stolen) amplitude_ = 0.0f;
}

void VoiceFilter::setSampleRate(float rate) {
  if (!(rate > 0.0f)) return;
  rateScale_ = std::clamp(44100.0f / rate, 0.1f, 1.0f);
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

// Adds into the filter bus. The amplitude moves to each control step's stream entry in eight
// equal steps, so a note on a free voice fades in from silence over its first 8 samples.
void VoiceFilter::process(int32_t samples) {
  if (!currentRow_ || !ready_) return;
  float* out = currentBuses_[0];
  const float* in = sharedBuses_[0];
  if (!out || !in) return;
  const float* amplitudeEntry = amplitudeStream_;
  float amplitude = amplitude_;
  float step = 0.0f;
  for (int32_t i = 0; i < samples; ++i) {
    if (i % kControlStepSamples == 0) step = (*amplitudeEntry++ - amplitude) * 0.125f;
    amplitude += step;
    out[i] += amplitude * in[i];
  }
  amplitude_ = amplitude;
}
