#pragma once
// The product's host parameter table: which module parameter stands behind each of the 97
// entries (host index = instrument x 256 + entry). Entries 0..59 are the host's automatable
// parameters; 60..96 are tags the editor binds to. The rows are const data naming the modules
// by kind; `fill` turns them into HostParamEntry records for the plug-in's own module objects.
//
// User-interface thread, while the plug-in opens.

#include <cstdint>

#include "modules/ModuleBase.h"
#include "plugin/HostParamEntry.h"

class HostParameterTable {
 public:
  // The modules the rows name; `fill` takes one object per kind (voice 0's for the voice
  // modules, whose groups begin with it).
  enum Module : int32_t {
    kNoModule,
    kWavetable1,
    kWavetable2,
    kSynthGlobal,
    kFilter,
    kAmpEnvelope,
    kFilterEnvelope,
    kLfo1,
    kLfo2,
    kLfo3,
    kGlide,
    kChorus,
    kDistortion,
    kPitch1,
    kPitch2,
    kControllerAssignment,
    kGlobalSettings,
    kInstrumentSettings,
    kTuning,
    kSystemGlobal,
    kModuleCount
  };

  static constexpr int32_t kSize = 97;
  static constexpr int32_t kVisibleCount = 60;
  static constexpr int32_t kCurrentInstrument = -1;

  // Entries other parts of the plug-in name.
  enum Entry : int32_t {
    kMainVolume = 44,
    kSpread = 53,
    kChorusWet = 54,
    kDummy = 61,             // no module; the plug-in's notification entry
    kControllerSwitch = 64,  // controller assignment "On/Off"
    kGloTune = 67,
    kBank = 68,
    kProgram = 69,
    kTunFilePath = 70,     // read-only for the host
    kTunLoadCommand = 71,  // refreshes entry 70 too
    kProgramName = 83,
    kPresetLoadPath = 84,
    kPresetSavePath = 85,
    kKnobMovement = 90,
    kGenerationRange = 92,
    kPitchBendAmount = 94,
    kSpreadMirror = 95,     // read-only copy of entry 53
    kChorusWetMirror = 96,  // read-only copy of entry 54
  };

  struct Row {
    const char* name;  // host name; "reserved" rows are visible but never meant for automation
    Module module;
    int32_t parameter;   // the module's parameter index, -1 with kNoModule
    int32_t instrument;  // kCurrentInstrument or a fixed instrument of a single-set module
    bool readOnly;
  };

  // Row `entry`, clamped to the table.
  static const Row& row(int32_t entry);

  // entries[0 .. kSize - 1] from the rows; modules[m] is the object for kind m
  // (modules[kNoModule] is ignored).
  static void fill(HostParamEntry* entries, ModuleBase* const (&modules)[kModuleCount]);

  // The entries "randomize" varies (command 50), in the order the generator is drawn for them.
  static const int32_t kRandomizedEntries[];
  static const int32_t kRandomizedEntryCount;
};
