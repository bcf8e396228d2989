#pragma once
// One entry of the host parameter table: the module parameter behind a host parameter index
// (host index = instrument x parameters per instrument + entry).

#include <cstdint>

#include "modules/ModuleBase.h"

struct HostParamEntry {
  static constexpr int32_t kMaxLinks = 4;

  int32_t index = -1;            // the entry's own position; a mismatch resolves to nothing
  const char* name = "";         // shown to the host for visible entries
  int32_t instrument = -1;       // -1: the current instrument; else always that one
  ModuleBase* module = nullptr;  // null: an empty entry
  int32_t parameter = -1;        // the module's parameter index; -1: empty
  bool readOnly = false;         // the host's setParameter leaves it alone
};

// Entries refreshed together with an entry; unused places hold -1.
struct HostParamLinks {
  int32_t entries[HostParamEntry::kMaxLinks] = {-1, -1, -1, -1};
};
