#pragma once
// The user's machine-wide preferences (knob movement, note display, pad velocity, pan law): one
// set, not stored in chunks. Loaded from the registry at the plug-in's first resume; from then on
// every change is written back at once, so all instances on the machine share them.

#include <string>

#include "modules/ModuleBase.h"
#include "settings/RegistryStore.h"

class SysGlo : public ModuleBase {
 public:
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,
    kUnused,        // never defined; stored as one zero word
    kKnobMovement,  // "Circular" / " Linear "
    kNoteDisplayType,
    kPadVelocity,  // on: notes from the keyboard parameter keep their velocity
    kPanMode,      // "EqVol" / "EqPow"
    kParamCount
  };

  explicit SysGlo(const char* productName);

  void buildTable(ParamTable** tableCell) override;
  uint32_t typeTag() const override;
  // Base behaviour, then the whole record to the registry once syncing has begun.
  void changed(int32_t instrument, int32_t index) override;

  // User-interface thread, first resume. Starts syncing whether or not a copy exists.
  bool loadFromRegistry();
  bool isLoaded() const { return loaded_; }
  const std::string& registryName() const { return registryName_; }

 private:
  void saveToRegistry() const;

  std::string registryName_;
  bool loaded_ = false;
  bool syncToRegistry_ = false;
  RegistryStore registry_;
};
