/*
 * Moves a table's set 0 to and from a registry value: the table gives the size and writes its
 * state bytes, the store keeps them as hexadecimal text, and loading runs the same path backwards.
 */
#include "settings/RegistryRecord.h"

#include <vector>

bool saveRecordToRegistry(const RegistryStore& registry, const ParamTable* table,
                          const char* name) {
  if (!table || !table->isValid()) return false;
  std::vector<uint8_t> record(static_cast<size_t>(table->stateSize(0)));
  const int32_t written = table->writeState(record.data(), record.size(), 0);
  return written > 0 && registry.writeHexRecord(name, record.data(), written);
}

bool loadRecordFromRegistry(const RegistryStore& registry, ParamTable* table, const char* name) {
  if (!table || !table->isValid()) return false;
  std::vector<uint8_t> record;
  // An empty value decodes to no bytes and leaves the table untouched.
  if (!registry.readHexRecord(name, record) || record.empty()) return false;
  table->readState(record.data(), static_cast<int32_t>(record.size()), 0);
  return true;
}
