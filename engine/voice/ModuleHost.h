#pragma once
// An indexed table of modules (up to 64) that receives the sample rate, tempo, housekeeping and
// note calls of its owner and passes them on to every module, in index order. The instrument
// engine and every voice are module hosts. Empty indices are skipped.
//
// Module pointers are borrowed: the owner (a voice or an instrument) owns its modules.

#include <cstdint>

#include "modules/ModuleBase.h"
#include "modules/NoteEvent.h"

class ModuleHost {
 public:
  static constexpr int32_t kMaxModules = 64;

  ModuleHost() = default;
  virtual ~ModuleHost() = default;
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;

  // User-interface thread, while audio is blocked. Ignored for rates <= 0 (and NaN); every
  // module receives the rate (control-rate modules divide it by 8 themselves).
  virtual void setSampleRate(float rate);
  // Beats per minute; the modules ignore 10 or less.
  virtual void setTempo(float beatsPerMinute);
  virtual void suspend();
  virtual void resume();
  virtual void resetParameters();
  // Every module recomputes what depends on the instrument's parameters: changed(instrument, -1).
  virtual void changedModules(int32_t instrument);

  // Audio thread. Each module enabled for the instrument receives the call.
  virtual void noteOnModules(int32_t instrument, const NoteEvent& event, bool stolen, bool legato);
  virtual void noteOffModules(int32_t instrument, const NoteEvent& event);
  virtual void stopModules(int32_t instrument);

  // Construction: index clamped to 0..63; raises the count to index + 1.
  void setModule(int32_t index, ModuleBase* module);
  ModuleBase* module(int32_t index) const;
  int32_t moduleCount() const { return moduleCount_; }
  float sampleRate() const { return sampleRate_; }
  float samplePeriod() const { return samplePeriod_; }

 protected:
  ModuleBase* modules_[kMaxModules] = {};
  int32_t moduleCount_ = 0;
  float sampleRate_ = -1.0f;
  float samplePeriod_ = -1.0f;
};
