/*
 * Passes its owner's settings, housekeeping and note calls on to the modules in its table, in
 * index order. setModule fills the table, and the other calls walk it up to the highest index set
 * so far, skipping gaps. A module receives only the calls made after it was added.
 */
#include "engine/voice/ModuleHost.h"

#include <algorithm>

void ModuleHost::setSampleRate(float rate) {
  // Negated so that NaN, for which every comparison is false, is refused too; the previous rate
  // and period then stay.
  if (!(rate > 0.0f)) return;
  sampleRate_ = rate;
  samplePeriod_ = 1.0f / rate;
  for (int32_t i = 0; i < moduleCount_; ++i)
    if (modules_[i]) modules_[i]->setSampleRate(rate);
}

void ModuleHost::setTempo(float beatsPerMinute) {
  for (int32_t i = 0; i < moduleCount_; ++i)
    if (modules_[i]) modules_[i]->setTempo(beatsPerMinute);
}

void ModuleHost::suspend() {
  for (int32_t i = 0; i < moduleCount_; ++i)
    if (modules_[i]) modules_[i]->suspend();
}

void ModuleHost::resume() {
  for (int32_t i = 0; i < moduleCount_; ++i)
    if (modules_[i]) modules_[i]->resume();
}

void ModuleHost::resetParameters() {
  for (int32_t i = 0; i < moduleCount_; ++i)
    if (modules_[i]) modules_[i]->resetParameters();
}

void ModuleHost::changedModules(int32_t instrument) {
  for (int32_t i = 0; i < moduleCount_; ++i)
    if (modules_[i]) modules_[i]->changed(instrument, -1);
}

void ModuleHost::noteOnModules(int32_t instrument, const NoteEvent& event, bool stolen,
                               bool legato) {
  for (int32_t i = 0; i < moduleCount_; ++i) {
    ModuleBase* m = modules_[i];
    if (m && m->isInstrumentEnabled(instrument)) m->noteOn(instrument, event, stolen, legato);
  }
}

void ModuleHost::noteOffModules(int32_t instrument, const NoteEvent& event) {
  for (int32_t i = 0; i < moduleCount_; ++i) {
    ModuleBase* m = modules_[i];
    if (m && m->isInstrumentEnabled(instrument)) m->noteOff(instrument, event);
  }
}

// The instrument only selects which modules stop; stop() itself is not told it.
void ModuleHost::stopModules(int32_t instrument) {
  for (int32_t i = 0; i < moduleCount_; ++i) {
    ModuleBase* m = modules_[i];
    if (m && m->isInstrumentEnabled(instrument)) m->stop();
  }
}

void ModuleHost::setModule(int32_t index, ModuleBase* module) {
  // An index past the end lands in slot 63 and replaces the pointer there.
  index = std::clamp(index, 0, kMaxModules - 1);
  modules_[index] = module;
  // The count never falls: index 5 on an empty host makes it 6, with slots 0 to 4 null.
  moduleCount_ = std::max(moduleCount_, index + 1);
}

ModuleBase* ModuleHost::module(int32_t index) const {
  return index >= 0 && index < moduleCount_ ? modules_[index] : nullptr;
}
