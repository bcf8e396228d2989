#pragma once
// What the plug-in object needs of one instrument engine. The engine layer knows nothing of the
// plug-in, so the product wires its instrument in through an implementation of this interface
// (and tests through a fake one).

#include <cstdint>

class InstrumentLink {
 public:
  virtual ~InstrumentLink() = default;

  // User-interface thread, while the audio cycle is blocked or not yet running.
  virtual void setSampleRate(float rate) = 0;  // Hz
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // All notes off, then the engine's reset.
  virtual void panic() = 0;
  // changed(instrument, -1) on every module of the instrument.
  virtual void refreshModules(int32_t instrument) = 0;

  // Audio thread. Adds the instrument's sound into left and right for `frames` samples (the two
  // may be the same buffer: a mono output).
  virtual void processBlock(float* left, float* right, int32_t frames) = 0;
  // One MIDI message, interpreted at the current position of the block.
  virtual void handleMidiEvent(uint8_t status, uint8_t data1, uint8_t data2) = 0;
};
