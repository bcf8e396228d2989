#pragma once
// The settings of one instrument that are not part of the sound: its current program and bank,
// output pair, mute and solo, MIDI receive channel, pitch-bend range, note and velocity limits,
// last preset folders. Parameter-only: one set per instrument, no audio and no reaction to
// changes; the plug-in reads and writes the values through the module interface.

#include <cstdint>

#include "modules/ModuleBase.h"

class InstrumentSettings : public ModuleBase {
 public:
  // Index 9 is never defined: it stays of kind None and is stored as one zero word.
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,  // record version, 2.00
    kProgram,                              // current program, 0..program count - 1
    kUnused,                               // stored
    kOutput,           // output pair the instrument renders to, 0..output-pair count - 1
    kMute,             // a muted instrument ignores note-ons
    kSolo,             // the plug-in keeps Mute and Solo of all instruments consistent
    kNotesOn,          // voices in use, 0..8; written by the plug-in at voice start and end
    kChoke,            // choke group, read at note start
    kInsChIdx,         // MIDI receive channel 0..15, 16 = all channels
    kUndefined,        // not defined
    kEdited,           // edit flag of the instrument's program
    kLegato,           // stored
    kPitchBendAmount,  // pitch-bend range in semitones, 0..24; also set by RPN 0
    kUnusedList,       // stored
    kPresetLoadPath,   // last preset folder for loading
    kPresetSavePath,   // last preset folder for saving
    kGlobalDisplay,    // text shown for the instrument (its program name)
    kTrigger,          // stored
    kBank,             // current bank (bank select), 0..127
    kNoteLo,           // lowest note accepted; above Note Hi nothing is accepted
    kNoteHi,           // highest note accepted
    kVeloLo,           // lowest velocity accepted
    kVeloHi,           // highest velocity accepted
    kNoteFade,         // stored
    kVeloFade,         // stored
    kParamCount
  };

  InstrumentSettings(int32_t programCount = 128, int32_t outputPairCount = 1);

  // One set per instrument. User-interface thread, at open.
  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;

  int32_t programCount() const { return programCount_; }
  int32_t outputPairCount() const { return outputPairCount_; }

 private:
  int32_t programCount_;
  int32_t outputPairCount_;
};
