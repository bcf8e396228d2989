#pragma once
// Holds the plug-in's audio cycle off for as long as it lives, for work that changes what the
// cycle reads (loading programs, banks and module files). Made, it first lets the instrument's
// voices fade out (at most kFadeWaitMilliseconds, while the host's cycles go on), then waits
// for a running cycle to end and frees those voices; gone, the cycle runs again. Blocks nest on
// one thread; the outermost ends the block, and a block someone else set is left to them.
// User-interface thread (or the idle worker); made on the audio thread it frees the voices
// without waiting.

#include <cstdint>

#include "plugin/PluginBase.h"

class AudioBlockFreeingVoices {
 public:
  AudioBlockFreeingVoices(PluginBase& plugin, int32_t instrument) : plugin_(plugin) {
    plugin_.blockAudioFreeingVoices(instrument);
  }
  ~AudioBlockFreeingVoices() { plugin_.unblockAudio(); }
  AudioBlockFreeingVoices(const AudioBlockFreeingVoices&) = delete;
  AudioBlockFreeingVoices& operator=(const AudioBlockFreeingVoices&) = delete;

 private:
  PluginBase& plugin_;
};
