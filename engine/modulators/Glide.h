#pragma once
// Portamento of a voice (type 'MRG0', module 5 of every voice): a control source whose value is
// a pitch offset that the voice adds to both oscillators. At note-on it jumps to the offset of
// the previous note's pitch ("On ", and "Held" while another key is down) or to a fixed bend
// ("Bend"), then moves in a straight line to 0, where it stays until the next note.
//
// Units: pitch units (1.0 = 48 semitones), the start clamped to -1..1; "Time" in seconds
// 0.001..1.2, or with "Const" = "Rate" the time per 48 semitones of distance.
//
// Threads: buildTable on the user-interface thread; everything else on the audio thread,
// inside the voice's note-on and control pass.

#include <cstdint>

#include "engine/modulators/ControlSource.h"

class Glide : public ControlSource {
 public:
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,
    kMode,      // a Mode
    kBend,      // semitones -48..48 ("Bend" mode)
    kTime,      // seconds
    kConstant,  // 0 "Time": the glide lasts "Time"; 1 "Rate": "Time" per 48 semitones
    kParamCount
  };
  enum Mode : int32_t { kOff, kBendMode, kHeld, kOn };
  enum Constant : int32_t { kConstantTime, kConstantRate };
  static constexpr int32_t kInstruments = 2;

  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;
  // Jumps to the start offset and plans the line to 0. A stolen voice in "On " (or "Held")
  // adds the offset it was sounding, so it continues from its present pitch.
  void noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) override;
  // The line has arrived: the value stays.
  void nextSegment() override;
  // Before the modules' note-on: the instrument's previous note (-1: none) and whether another
  // key was held when the new note started. The instrument index is clamped to 0..1.
  virtual void setPreviousNote(int32_t instrument, int32_t note, bool otherKeyHeld);

  int32_t previousNote(int32_t instrument) const {
    return previousNote_[clampInstrument(instrument)];
  }
  bool otherKeyHeld(int32_t instrument) const { return otherKeyHeld_[clampInstrument(instrument)]; }

 private:
  static int32_t clampInstrument(int32_t instrument) {
    return instrument < 0 ? 0 : instrument >= kInstruments ? kInstruments - 1 : instrument;
  }

  int32_t previousNote_[kInstruments] = {-1, -1};
  bool otherKeyHeld_[kInstruments] = {};
};
