#pragma once
// The visible host parameters of Orbex (entries 0..59 of instrument 0) as data, and the path a
// host parameter write takes on the user-interface thread, run against an in-process
// OrbexPlugin through its module interface:
//   1. the instrument's parameter lock, up to 30 attempts (the clock decides the waits); when it
//      cannot be had the write goes ahead all the same;
//   2. setNormalized on the module (voice 0's copy for the per-voice kinds, whose table all
//      voices share);
//   3. parameterChanged on every copy of the module's group that plays for the instrument;
//   4. the plug-in's own reactions (parameterChanged of the plug-in);
//   5. the lock released when it was taken.
//
// Threads: write on one thread at a time (the user-interface thread of the test), while the
// audio thread renders.

#include <cstddef>
#include <cstdint>

#include "engine/voice/EngineClock.h"
#include "modules/ModuleBase.h"

class OrbexPlugin;

namespace stresstest {

// The modules the visible entries address.
enum class Target {
  kWave1,  // wavetable oscillators 1 and 2
  kWave2,
  kSynGlo,
  kFilter,  // voice modules: the group's first copy (voice 0)
  kAmpEnvelope,
  kFilterEnvelope,
  kLfo1,
  kLfo2,
  kLfo3,
  kGlide,
  kPitch1,
  kPitch2,
  kDistortion,
  kChorus,  // the instrument's
};

struct HostEntry {
  int32_t entry;     // host index for instrument 0
  const char* name;  // what the host sees
  Target target;
  int32_t parameter;  // index within the module
};

constexpr size_t kVisibleEntryCount = 60;
extern const HostEntry kVisibleEntries[kVisibleEntryCount];
// The entry with this host name; null when there is none.
const HostEntry* findEntry(const char* name);

class HostParameterPath {
 public:
  // `lockClock` times the waits between lock attempts.
  HostParameterPath(OrbexPlugin& plugin, EngineClock& lockClock);

  ModuleBase& module(Target target);
  // One write of a normalized position 0..1 for instrument 0; true when the lock was had.
  bool write(const HostEntry& entry, float position);

  int64_t writes() const { return writes_; }
  int64_t lockedWrites() const { return lockedWrites_; }

 private:
  OrbexPlugin& plugin_;
  EngineClock& lockClock_;
  int64_t writes_ = 0;
  int64_t lockedWrites_ = 0;
};

}  // namespace stresstest
