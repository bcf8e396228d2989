#pragma once
// A generator of random integers as the engine draws them: uniform 0..32767 (the contract of C
// rand()). The plug-in hands its instance generator to the voices' oscillators and LFOs, so a
// seeded instance renders the same samples every time.

#include <cstdint>

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // 0..32767. The audio thread (note-ons) and the user-interface thread (voice init).
  virtual int32_t random15() = 0;
};
