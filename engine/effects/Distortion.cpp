#include "engine/effects/Distortion.h"

#include "modules/TypeTag.h"

namespace {

constexpr const char* kTypeItems = "Hard  Soft  Modula";

}  // namespace

uint32_t Distortion::typeTag() const {
  return ::typeTag("VD01");
}

void Distortion::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  ParamDesc* row = table_->row(0);
  // clang-format off
  row[kVersion].defineNumeric("Version", "", 0.0f, 200, 9900, 2, 200, 0);
  row[kOnOff]  .defineOnOff  ("S0 On/Off", 1);
  row[kIntense].defineNumeric("Intense", "%", 0.0f, 0, 100, 2, 0, 0);
  row[kType]   .defineList   ("Type ", "", 0, 2, 6, 0, kTypeItems);
  // clang-format on
  table_->finalize();
}

float Distortion::reportValue(int32_t which) {
  return currentRow_ && which == 0 ? param(kIntense).realValue() : 0.0f;
}

void Distortion::setSources(const float* intensity, const float* amplitude) {
  intensityStream_ = intensity;
  amplitudeStream_ = amplitude;
}

void Distortion::process(int32_t samples) {
  if (!currentRow_) return;
  float* out = currentBuses_[0];
  const float* in = sharedBuses_[0];
  if (!out || !in || out == in) return;
  for (int32_t i = 0; i < samples; ++i) out[i] += in[i];
}
