#pragma once
// A module's set 0 kept in the registry as a hexadecimal state record.

#include "modules/ParamTable.h"
#include "settings/RegistryStore.h"

// Writes the record; false when the table has none or the write fails.
bool saveRecordToRegistry(const RegistryStore& registry, const ParamTable* table, const char* name);
// Reads the value into set 0 as far as it goes; false when it is missing or empty.
bool loadRecordFromRegistry(const RegistryStore& registry, ParamTable* table, const char* name);
