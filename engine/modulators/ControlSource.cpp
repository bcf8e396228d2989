/*
 * Gives each generator a clock that counts control steps and binds it to the owner's three output
 * cells, left at rest.
 */
#include "engine/modulators/ControlSource.h"

void ControlSource::setSampleRate(float rate) {
  ModuleBase::setSampleRate(rate / static_cast<float>(kControlStepSamples));
}

void ControlSource::setOutputs(float* value, float* increment, int32_t* count) {
  if (!value || !increment || !count) return;
  valueOut_ = value;
  incrementOut_ = increment;
  countOut_ = count;
  *valueOut_ = 0.0f;
  *incrementOut_ = 0.0f;
  *countOut_ = kNeverCount;
  wired_ = true;
}
