#pragma once
// The wavetable oscillator module (type 'TM01'): parameters "Wave 1", "Range 1", "Wave 2",
// "Range 2" and "Balance" per instrument, the 30 waveform recipes, and the re-mix of its band
// tables whenever a parameter changes. The plug-in has two, shared by all voices.
//
// Threads as WaveSource: parameter setters (and so `changed`, which re-mixes) on the thread that
// changes the parameter, including the audio thread for mapped controllers.

#include <cstdint>

#include "engine/oscillators/WaveSource.h"
#include "modules/ParamTable.h"

class WavetableOscillator : public WaveSource {
 public:
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,
    kWave1 = 1,   // List 0..29, the waveform names
    kRange1 = 2,  // List -2..2 octaves (32', 16', 8', 4', 2')
    kWave2 = 3,
    kRange2 = 4,
    kBalance = 5,  // 0..100: weight of "Wave 2" in percent
    kParamCount = 6,
  };
  // Waveform numbers of the "Wave" lists.
  enum Waveform : int32_t {
    kSine,
    kTriangle,
    kSawtooth,
    kSquare1,
    kSquare2,
    kSquare3,
    kOrgan1,
    kOrgan2,
    kOrgan3,
    kSpectra1,
    kSpectra2,
    kSpectra3,
    kSpectra4,
    kRichSaw1,
    kRichSaw2,
    kRichSaw3,
    kRichSaw4,
    kSawSpec1,
    kSawSpec2,
    kVintSaw1,
    kVintSaw2,
    kVintSaw3,
    kSawBass1,
    kSawBass2,
    kSawBass3,
    kSawBass4,
    kSawBass5,
    kSawBass6,
    kSawBass7,
    kSawBass8,
  };
  static const char kWaveList[];   // 30 items of 8 characters
  static const char kRangeList[];  // 5 items of 3 characters

  WavetableOscillator() = default;

  // Defines the parameters (once per kind), then mixes.
  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  // Re-mixes from the instrument's current values, whatever the index.
  void changed(int32_t instrument, int32_t index) override;
  uint32_t typeTag() const override;
  void buildWaveforms() override;

 protected:
  int32_t lowerRange(int32_t instrument) const override;
};
