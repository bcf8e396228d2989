#pragma once
// Process-wide cache of waveform sets: one per builder kind and sample rate, shared by every
// oscillator of every plug-in instance running at that rate, and freed with its last user.
// Sets depend on the sample rate, so instances at different rates never share one.
//
// User-interface thread (open, sample-rate change). Takes a mutex and may build for several
// milliseconds: never call it on the audio thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>

#include "engine/oscillators/WaveformSet.h"

class WaveformStore {
 public:
  using Builder = std::function<void(WaveformSet&)>;

  // The set of `kind` for `sampleRate` (Hz); when none is alive, a new set is made, `build` fills
  // it between beginBuild and finishBuild, and it is kept for the next caller.
  static std::shared_ptr<const WaveformSet> acquire(std::type_index kind, float sampleRate,
                                                    const Builder& build);
  // Sets built since the program started (for tests and benchmarks).
  static int64_t buildCount();
};
