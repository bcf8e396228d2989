/*
 * Builds the parameter table that holds one set of settings per instrument. The constructor's
 * program and output-pair counts become the highest valid index of their rows, so they must be
 * known before buildTable runs. Rows are described through row(0) whatever the instrument count,
 * and the table is finalized after the last one.
 */
#include "settings/InstrumentSettings.h"

#include <algorithm>

#include "modules/TypeTag.h"

namespace {

// Records of an older item set stored the choke group as "0", "X", "P", "N", "1".."4".
const char* const kChokeAlternatives[] = {"0  X  P  N  1  2  3  4  xxx", nullptr};

}  // namespace

// Both counts are at least 1, so count - 1 in buildTable never goes negative: 128 programs give
// 0..127, one output pair gives only 0.
InstrumentSettings::InstrumentSettings(int32_t programCount, int32_t outputPairCount)
    : programCount_(std::max(programCount, 1)), outputPairCount_(std::max(outputPairCount, 1)) {}

uint32_t InstrumentSettings::typeTag() const {
  return ::typeTag("SYG1");
}

void InstrumentSettings::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  const int32_t lastProgram = programCount_ - 1;
  const int32_t lastOutput = outputPairCount_ - 1;
  ParamDesc* row = table_->row(0);
  // clang-format off
  table_->defineVersion();
  row[kProgram]        .defineNumeric    ("Program", "", 0.0f, 0, lastProgram, 0, 0, 0);
  row[kUnused]         .defineOnOff      ("Unused", 1);
  row[kOutput]         .defineNumeric    ("Output", "", 0.0f, 0, lastOutput, 0, 0, 0);
  row[kMute]           .defineOnOff      ("Mute", 0);
  row[kSolo]           .defineOnOff      ("Solo", 0);
  row[kNotesOn]        .defineNumeric    ("NotesOn", "", 0.0f, 0, 8, 0, 0, 0);
  // Nine cells of 3 characters name the values 0..8, so " - " is 0, "prv" is 2 and " 5 " is 8. The
  // alternative text has nine cells of the same width, which lines "X" up with "me", "P" with
  // "prv" and "N" with "nxt".
  row[kChoke]          .defineList       ("Choke", "", 0, 8, 3, 0, " - me prvnxt 1  2  3  4  5 ",
                                          kChokeAlternatives);
  row[kInsChIdx]       .defineMidiChannel("InsChIdx", 0, 16, 16);
  // The index before this one, kUndefined, gets no definition here; its place in the enumeration
  // keeps the later indices where they are.
  row[kEdited]         .defineOnOff      ("Edited", 0);
  row[kLegato]         .defineOnOff      ("Legato", 0);
  row[kPitchBendAmount].defineNumeric    ("Pitch Bend Amount", "semitones", 0.0f, 0, 24, 0, 2, 0);
  row[kUnusedList]     .defineList       ("Unused", "", 1, 9, 3, 9, " 1  2  3  4  5  6  7  8 all");
  row[kPresetLoadPath] .defineText       ("Preset Load Path", false, false, nullptr);
  row[kPresetSavePath] .defineText       ("Preset Save Path", false, false, nullptr);
  row[kGlobalDisplay]  .defineText       ("Global Display", false, false, nullptr);
  row[kTrigger]        .defineNote       ("Trigger", 0, 127, 0, 36);
  row[kBank]           .defineNumeric    ("Bank", "", 0.0f, 0, 127, 0, 0, 0);
  row[kNoteLo]         .defineNumeric    ("Note Lo", "", 0.0f, 0, 127, 0, 0, 0);
  // With the low limit at 0, a default of 127 leaves the whole note range open; the velocity pair
  // works the same way.
  row[kNoteHi]         .defineNumeric    ("Note Hi", "", 0.0f, 0, 127, 0, 127, 0);
  row[kVeloLo]         .defineNumeric    ("Velo Lo", "", 0.0f, 0, 127, 0, 0, 0);
  row[kVeloHi]         .defineNumeric    ("Velo Hi", "", 0.0f, 0, 127, 0, 127, 0);
  row[kNoteFade]       .defineNumeric    ("Note Fade", "", 0.0f, -127, 127, 0, 0, 0);
  row[kVeloFade]       .defineNumeric    ("Velo Fade", "", 0.0f, -127, 127, 0, 0, 0);
  // clang-format on
  table_->finalize();
}
