#pragma once
// The plug-in's one tuning: the frequencies of notes 0..128, equal temperament until a TUN file
// replaces notes of it. Every pitch the oscillators play is looked up here, through
// ModuleBase::setTuning. Stored in bank chunks with the plug-in's global modules; loading its
// record re-reads the TUN file it names.
//
// Threads: the lookup (`frequency`, `notesPerOctave`) runs on the audio thread and only reads;
// parameter changes and file loads run on the user-interface thread, under the plug-in's locks.

#include <atomic>
#include <cstdint>

#include "modules/ModuleBase.h"
#include "modules/TuningSource.h"

class TuningModule : public ModuleBase, public TuningSource {
 public:
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,  // record version, 2.00
    kOnOff,                                // stored; the lookup does not consult it
    kFrequencies,                          // 129 floats: Hz of notes 0..128
    kTunFilePath,  // the TUN file; "12 Tone Equal" names the built-in temperament
    kLoadCommand,  // a path written here is copied to kTunFilePath and loaded
    kParamCount
  };

  static constexpr int32_t kNoteCount = 129;
  static constexpr const char* kEqualTemperamentName = "12 Tone Equal";

  TuningModule() = default;

  // Builds the single-set table when the cell is empty, selects row 0 and fills every note with
  // equal temperament. User-interface thread, at open.
  void buildTable(ParamTable** tableCell) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;

  // Hz of a fractional note 0..128, interpolated between whole notes; 0 without a table.
  // Audio thread.
  float frequency(float note) const;
  float frequencyOfNote(float note) const override { return frequency(note); }
  // Notes in the tuning's octave (12 in equal temperament), found after every load.
  int32_t notesPerOctave() const override {
    return notesPerOctave_.load(std::memory_order_relaxed);
  }

  // After the base notification: a new TUN-File Path (or all parameters, as after a program or
  // bank load) loads the file it names; a Load Command is copied to the path and loaded.
  void changed(int32_t instrument, int32_t index) override;

  // Reads the note lines of a TUN file into the frequencies; notes it does not name keep theirs.
  // False when there is no table, the path is empty or a note line failed; a path that cannot
  // be opened (or is too long) changes nothing and counts as success.
  bool loadTunFile(const char* path);

 private:
  // The note whose frequency comes closest to double that of note 60 (above it) sets the octave.
  void findOctave();
  // A record may bring any float; an entry that is not a finite number takes its equal-
  // temperament frequency, so the lookup never hands the oscillators NaN or infinity.
  void replaceNonFinite();

  ParamDesc* frequencies_ = nullptr;
  std::atomic<int32_t> notesPerOctave_{12};
};
