#pragma once
// The plug-in's settings that are not part of the sound and exist once for the whole plug-in:
// the edit instrument, the global tuning reference, output counts, the velocity curve, the
// random variation range, the last controller-assignment folders. Parameter-only: no audio and
// no reaction to changes; the plug-in reads and writes the values through the module interface
// with instrument index 0, and the record travels in bank chunks.

#include <cstdint>

#include "modules/ModuleBase.h"

class GlobalSettings : public ModuleBase {
 public:
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,  // record version, 2.00
    kEditIns,             // instrument shown in the editor; maximum lowered to the last one
    kUndoRedo,            // stored
    kGloTune,             // pitch of A above middle C in Hz, 415.3..466.2 (stored x10)
    kCcAssignActive,      // stored
    kPresetNotification,  // stored
    kCpuLoad,             // percent, stored
    kSrFactor,            // stored
    kVelCurve,            // 0..9; voices read its normalized position as the curve weight
    kAutomatik1,          // stored
    kKeyboard,            // stored
    kStereoOuts,          // 0..output-pair count; kept across program chunk loads
    kMonoOuts,            // 0..output-pair count; kept across program chunk loads
    kRmInsMpd,            // stored
    kKnobMovement,        // stored; the editor takes its mode from the system-global settings
    kNotePoly,            // stored
    kGenerationRange,     // random program variation: stored integer x 0.01 (0.00..1.00)
    kEcsSavePath,         // last folder for saving controller assignments
    kEcsLoadPath,         // last folder for loading controller assignments
    kUnusedPath,          // stored
    kSystemErrorCode,     // stored
    kSynthEdited,         // edit flag of the sound
    kChoke,               // stored
    kSampleDisplay,       // stored
    kKitNameDisplay,      // stored; shown as a file name without extension
    kEditPage,            // stored
    kParamCount
  };

  // `outputPairCount`: stereo output pairs of the plug-in (1 here), the maximum of both output
  // counts.
  explicit GlobalSettings(int32_t outputPairCount = 1);

  // One set for the whole plug-in whatever the instrument count. User-interface thread, at open.
  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  void buildTable(ParamTable** tableCell) override;
  uint32_t typeTag() const override;

  int32_t outputPairCount() const { return outputPairCount_; }

 private:
  int32_t outputPairCount_;
};
