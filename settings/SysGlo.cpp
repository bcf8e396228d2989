/*
 * Keeps one table row of preferences in step with a registry record. buildTable has to run first,
 * since loadFromRegistry gives up without a valid table. Until that load has switched syncing on,
 * changed() writes nothing, so values set earlier cannot replace the stored ones.
 */
#include "settings/SysGlo.h"

#include "modules/TypeTag.h"
#include "settings/RegistryRecord.h"

// A null product name counts as empty, giving the record name "SysGlo".
SysGlo::SysGlo(const char* productName)
    : registryName_(std::string(productName ? productName : "") + "SysGlo") {}

uint32_t SysGlo::typeTag() const {
  return ::typeTag("SYPS");
}

void SysGlo::buildTable(ParamTable** tableCell) {
  if (adoptTable(tableCell, 1, kParamCount)) {
    ParamDesc* row = table_->row(0);
    table_->defineVersion();
    row[kKnobMovement].defineList("Cir/Lin Knob Movement", "", 0, 1, 8, 1, "Circular Linear ");
    row[kNoteDisplayType].defineOnOff("NoteDisplayType", 0);
    row[kPadVelocity].defineOnOff("Pad Velocity", 1);
    row[kPanMode].defineList("PanMode", "", 0, 1, 5, 1, "EqVolEqPow");
    table_->finalize();
  }
  if (table_ && table_->isValid()) currentRow_ = table_->row(0);
}

void SysGlo::changed(int32_t instrument, int32_t index) {
  ModuleBase::changed(instrument, index);
  if (syncToRegistry_) saveToRegistry();
}

bool SysGlo::loadFromRegistry() {
  if (!table_ || !table_->isValid()) return false;
  syncToRegistry_ = true;
  // loaded_ is never lowered: after one success, a later failed load still returns true.
  if (loadRecordFromRegistry(registry_, table_, registryName_.c_str())) loaded_ = true;
  return loaded_;
}

void SysGlo::saveToRegistry() const {
  saveRecordToRegistry(registry_, table_, registryName_.c_str());
}
