#pragma once
// Holds the plug-in's audio cycle off for as long as it lives, for work that changes what the
// cycle reads (loading programs, banks and module files). Made, it first lets the instrument's
// voices fade out (at most kFadeWaitMilliseconds, while the host's cycles go on), then waits
// for a running cycle to end and frees those voices; gone, the cycle runs again. Blocks nest on
// one thread; the outermost ends the block, and a block someone else set is left to them. A
// load takes one for all it changes (a bank and its programs), not one per part.
// User-interface thread (or the idle worker); made on the audio thread it frees the voices
// without waiting.

#include <cstdint>

#include "plugin/PluginBase.h"

class AudioBlockFreeingVoices {
 public:
  AudioBlockFreeingVoices(PluginBase& plugin, int32_t instrument)
      : plugin_(plugin), instrument_(instrument) {
    plugin_.blockAudioFreeingVoices(instrument);
  }
  ~AudioBlockFreeingVoices() { plugin_.unblockAudio(); }
  // Frees another instrument's voices under this block (a bank's programs).
  void alsoFree(int32_t instrument) {
    if (instrument != instrument_) plugin_.freeVoicesUnderBlock(instrument);
  }
  AudioBlockFreeingVoices(const AudioBlockFreeingVoices&) = delete;
  AudioBlockFreeingVoices& operator=(const AudioBlockFreeingVoices&) = delete;

 private:
  PluginBase& plugin_;
  const int32_t instrument_;
};
