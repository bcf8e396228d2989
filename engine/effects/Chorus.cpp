#include "engine/effects/Chorus.h"

#include "modules/TypeTag.h"

namespace {

constexpr float kMinimumRate = 22000.0f;

}  // namespace

uint32_t Chorus::typeTag() const {
  return ::typeTag("VCH0");
}

void Chorus::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  const bool creates = tableCell && !*tableCell;
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  ParamDesc* row = table_->row(0);
  // clang-format off
  row[kVersion]    .defineNumeric("Version", "", 0.0f, 200, 9900, 2, 200, 0);
  row[kOffOn]      .defineOnOff  ("OffOn", 1);
  row[kTime]       .defineNumeric("Chorus Time", "ms", 4.0f, 1, 500, 2, 200, 0);
  row[kTimeSpread] .defineNumeric("Chorus TimeSpread", "%", 0.0f, 0, 90, 2, 30, 0);
  row[kSpeed]      .defineNumeric("Chorus Speed", "Hz", 4.0f, 20, 4000, 3, 500, 0);
  row[kSpeedSpread].defineNumeric("Chorus SpeedSpread", "%", 0.0f, 0, 90, 2, 30, 0);
  row[kWet]        .defineNumeric("Chorus Wet", "%", 0.0f, 0, 100, 2, 60, 0);
  row[kMode]       .defineNumeric("Chorus Mode", "", 0.0f, 0, 1, 0, 0, 0);
  row[kInvert]     .defineOnOff  ("Invert Signal", 0);
  // clang-format on
  table_->finalize();
  if (creates) currentRow_ = table_->row(0);
}

bool Chorus::activate() {
  AudioProcessor::activate();
  ready_ = sampleRate_ >= kMinimumRate;
  return ready_;
}

void Chorus::process(int32_t samples) {
  if (!ready_ || !currentRow_) return;
  const float* in = sharedBuses_[0];
  float* left = currentBuses_[0];
  float* right = currentBuses_[1];
  if (!in || !left || !right) return;
  if (left == right) {
    for (int32_t i = 0; i < samples; ++i) left[i] += in[i];  // half of the dry signal per side
  } else {
    for (int32_t i = 0; i < samples; ++i) {
      left[i] += in[i];
      right[i] += in[i];
    }
  }
}
