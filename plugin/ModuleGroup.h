#pragma once
// One entry of the module registry: every instance of one module kind in the plug-in (one per
// voice, or a single module). Registration order is group order, the order of module records
// in chunks and bank files.

#include <cstdint>
#include <memory>

#include "modules/ModuleBase.h"
#include "modules/TypeTag.h"

struct ModuleGroup {
  static constexpr uint32_t kUnregisteredTag = typeTag("    ");

  std::unique_ptr<ModuleBase*[]> instances;  // count + 1 slots, zeroed
  uint32_t tag = kUnregisteredTag;           // the modules' typeTag
  int32_t order = -1;                        // index among registered groups of the same tag
  int32_t count = 0;                         // number of instances
  ParamTable* table = nullptr;               // the cell in which the instances share a table
  bool complete = false;                     // every instance known and prepared

  ModuleBase* first() const { return instances ? instances[0] : nullptr; }
  ModuleBase* at(int32_t index) const {
    return instances && index >= 0 && index < count ? instances[index] : nullptr;
  }
};
