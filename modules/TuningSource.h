#pragma once
// What modules need of the plug-in's tuning: the frequency of a fractional note and the size of
// its octave. The tuning module of the settings layer implements it.

#include <cstdint>

class TuningSource {
 public:
  virtual ~TuningSource() = default;
  // Frequency in Hz of a fractional MIDI note 0..128.
  virtual float frequencyOfNote(float note) const = 0;
  virtual int32_t notesPerOctave() const = 0;
};
