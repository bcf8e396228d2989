/*
 * Defines the value rows behind the plug-in-wide settings: ranges, decimals, defaults and list
 * texts. The constructor fixes the output-pair count first, because buildTable takes the maximum
 * of both output rows from it. Both buildTable forms end in the same single-set table, which is
 * finalized after its last row.
 */
#include "settings/GlobalSettings.h"

#include <algorithm>

#include "modules/TypeTag.h"

// A negative count becomes 0, so the output rows never get a maximum below their minimum of 0.
GlobalSettings::GlobalSettings(int32_t outputPairCount)
    : outputPairCount_(std::max(outputPairCount, 0)) {}

uint32_t GlobalSettings::typeTag() const {
  return ::typeTag("SYG0");
}

void GlobalSettings::buildTable(ParamTable** tableCell, int32_t) {
  buildTable(tableCell);
}

void GlobalSettings::buildTable(ParamTable** tableCell) {
  // table_ is used only after adoptTable has succeeded; on failure no row is defined.
  if (!adoptTable(tableCell, 1, kParamCount)) return;
  const int32_t outs = outputPairCount_;
  ParamDesc* row = table_->row(0);
  // clang-format off
  table_->defineVersion();
  row[kEditIns]           .defineNumeric("Edit Ins", "", 0.0f, 0, 64, 0, 0, 0);
  row[kUndoRedo]          .defineOnOff  ("Undo/Redo", 0);
  // The default 4400 is held in tenths, so with one decimal it reads 440.0 Hz.
  row[kGloTune]           .defineNumeric("Glo Tune", "", 0.0f, 4153, 4662, 1, 4400, 0);
  row[kCcAssignActive]    .defineOnOff  ("CCAssignActive", 0);
  row[kPresetNotification].defineOnOff  ("Dummy for Save/Load Presets notification to host", 0);
  row[kCpuLoad]           .defineNumeric("CPU Load", "%", 0.0f, 0, 1000, 1, 0, 0);
  row[kSrFactor]          .defineNumeric("SRFactor", "", 0.0f, 10, 100, 2, 100, 0);
  row[kVelCurve]          .defineNumeric("VelCurve", "", 0.0f, 0, 9, 0, 5, 0);
  row[kAutomatik1]        .defineOnOff  ("Automatik 1", 0);
  row[kKeyboard]          .defineNumeric("keyboard", "", 0.0f, 0, 1000000, 0, 0, 0);
  row[kStereoOuts]        .defineNumeric("Stereo Outs", "", 0.0f, 0, outs, 0, 1, 0);
  row[kMonoOuts]          .defineNumeric("Mono Outs", "", 0.0f, 0, outs, 0, 0, 0);
  // The names are one string cut into equal cells, here of 5 characters: "Pan  ", "Level" and
  // "Tune " for the values 0, 1 and 2. The padding spaces are part of the layout; dropping one
  // shifts the names after it.
  row[kRmInsMpd]          .defineList   ("RM Ins MPD", "", 0, 2, 5, 0, "Pan  LevelTune ");
  row[kKnobMovement]      .defineList   ("Cir/Lin Knob Movement", "", 0, 1, 8, 0,
                                         "Circular Linear ");
  row[kNotePoly]          .defineOnOff  ("NotePoly", 0);
  row[kGenerationRange]   .defineNumeric("Generation Range", "%", 4.0f, 0, 100, 2, 5, 0);
  row[kEcsSavePath]       .defineText   ("ECS Save Path", false, false, nullptr);
  row[kEcsLoadPath]       .defineText   ("ECS Load Path", false, false, nullptr);
  row[kUnusedPath]        .defineText   ("Unused, use the one in SynGloIns", false, false, nullptr);
  row[kSystemErrorCode]   .defineNumeric("System Error Code", "", 0.0f, 0, 65535, 0, 0, 0);
  row[kSynthEdited]       .defineOnOff  ("SynthEdited", 0);
  row[kChoke]             .defineOnOff  ("Choke", 1);
  row[kSampleDisplay]     .defineList   ("Sample Display", "", 0, 1, 4, 0, "Off Norm");
  row[kKitNameDisplay]    .defineText   ("Kit Name Display", true, true, nullptr);
  row[kEditPage]          .defineNumeric("Edit Page", "", 0.0f, 0, 99, 0, 0, 0);
  // clang-format on
  table_->finalize();
}
