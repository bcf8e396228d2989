/*
 * Moves the parameter values of one module between its table, a file and a clipboard shared by the
 * process. Files and clipboard use the same record: a type tag, a size word that counts the whole
 * record, then the values. A table is read into only after the tag has matched the module and the
 * size has passed its limits, so a refused record leaves the values as they were. The owner
 * supplies the dialog's window and the plug-in directory, and is told when values have changed and
 * the editor must be redrawn.
 */
#include "plugin/ModuleFiles.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "modules/ModuleBase.h"
#include "modules/StateRecord.h"
#include "settings/FileAccess.h"
#include "settings/FileDialog.h"
#include "settings/RegistryStore.h"

namespace {

// The process-wide module clipboard: one record, shared by every plug-in instance.
std::mutex clipboardMutex;
uint8_t clipboard[ModuleFiles::kClipboardSize] = {};

constexpr size_t kWordPairSize = 8;  // type tag and size word

// Folds three cases into null: no module, no table, and a table that is not valid. A non-null
// result therefore also proves the module pointer, which callers rely on when they ask for its
// type tag.
ParamTable* tableOf(ModuleBase* module) {
  ParamTable* table = module ? module->table() : nullptr;
  return table && table->isValid() ? table : nullptr;
}

// Building a std::string from a null pointer is undefined, so null becomes an empty text.
std::string nameOrEmpty(const char* text) {
  return text ? text : "";
}

}  // namespace

ModuleFiles::ModuleFiles(Owner& owner, const char* productName)
    : owner_(owner), productName_(nameOrEmpty(productName)) {}

bool ModuleFiles::moduleFileCommand(ModuleBase* module, int32_t instrument,
                                    ModuleFileCommand command, const char* moduleName) {
  switch (command) {
    case ModuleFileCommand::Load:
    case ModuleFileCommand::Save: {
      // Tested before the dialog opens, so that the user is not asked for a file that could not be
      // used.
      if (!tableOf(module)) return false;
      const bool load = command == ModuleFileCommand::Load;
      FileDialog dialog(true, owner_.moduleFilesOwnerWindow());
      prepareDialog(dialog, moduleName, load ? FileDialog::kOpen : FileDialog::kSave);
      // The result is ignored on purpose of the flow: false also means that a value already
      // exists, and the dialog runs either way.
      ensureDefaultDirectory(moduleName);
      const std::string path = dialog.run();
      // An empty path means that no file was chosen, and the command reports false with nothing
      // touched.
      if (path.empty()) return false;
      return load ? loadFile(module, instrument, path.c_str())
                  : saveFile(module, instrument, path.c_str());
    }
    case ModuleFileCommand::Copy:
      return copy(module, instrument);
    case ModuleFileCommand::Paste:
      return paste(module, instrument);
    case ModuleFileCommand::Reset:
      return reset(module);
  }
  return false;
}

void ModuleFiles::prepareDialog(FileDialog& dialog, const char* moduleName, int32_t mode) const {
  const std::string name = nameOrEmpty(moduleName);
  dialog.setTitle(name.c_str());
  dialog.setTypeText((name + " Module Parameters").c_str());
  dialog.setPattern(kPattern);
  dialog.setRegistryName((productName_ + "_MOD_" + name).c_str());
  dialog.setMode(mode);
}

bool ModuleFiles::ensureDefaultDirectory(const char* moduleName) {
  const std::string directory = owner_.moduleFilesPluginDirectory();
  if (directory.empty()) return false;
  const std::string name = nameOrEmpty(moduleName);
  const std::string valueName = productName_ + "Mod_" + name;
  RegistryStore store;
  char text[RegistryStore::kHexReadBufferSize];
  int32_t number = 0;
  // A value that is already there, as text or as a number, is kept.
  if (store.readString(valueName.c_str(), text, sizeof text) ||
      store.readNumber(valueName.c_str(), number))
    return false;
  // <plug-in directory>/<product>Mod/<module name>; join does not double a root's separator.
  FileAccess paths;
  const char* folder = paths.join(directory.c_str(), (productName_ + "Mod").c_str());
  if (!folder) return false;
  // Copied before join is called again, so the first result need not outlive the second call.
  const std::string modFolder = folder;
  const char* value = paths.join(modFolder.c_str(), name.c_str());
  return value && store.writeString(valueName.c_str(), value);
}

bool ModuleFiles::loadFile(ModuleBase* module, int32_t instrument, const char* path) {
  if (!tableOf(module) || !path) return false;
  FileAccess file;
  if (!file.openRead(path)) return false;
  uint8_t header[kWordPairSize];
  // A file shorter than the two header words ends here.
  if (file.read(header, kWordPairSize) != static_cast<int32_t>(kWordPairSize)) return false;
  if (StateRecord::getWord(header + StateRecord::kTagOffset) != module->typeTag()) return false;
  const uint32_t size = StateRecord::getWord(header + StateRecord::kSizeOffset);
  // The size word is checked before anything is allocated for it; the file must then hold
  // every byte it claims.
  if (size < 1 || size > static_cast<uint32_t>(kMaxFileRecordSize)) return false;
  // A size below the two words read (it loads no entries) still keeps them in the buffer.
  const size_t held = std::max<size_t>(size, kWordPairSize);
  std::vector<uint8_t> record(held + 1, 0);
  std::memcpy(record.data(), header, kWordPairSize);
  if (size > kWordPairSize) {
    // The size includes the header: a size word of 100 leaves 92 bytes to read, and a file that
    // yields fewer is refused.
    const int32_t rest = static_cast<int32_t>(size - kWordPairSize);
    if (file.read(record.data() + kWordPairSize, rest) != rest) return false;
  }
  file.close();
  return loadRecord(module, instrument, record.data(), held);
}

// Checks the record again on its own, since it can be called without loadFile. The size word may
// be smaller than the bytes available, but not larger.
bool ModuleFiles::loadRecord(ModuleBase* module, int32_t instrument, const uint8_t* record,
                             size_t available) {
  ParamTable* table = tableOf(module);
  if (!table || !record || available < kWordPairSize) return false;
  if (StateRecord::getWord(record + StateRecord::kTagOffset) != module->typeTag()) return false;
  const uint32_t size = StateRecord::getWord(record + StateRecord::kSizeOffset);
  if (size < 1 || size > available || size > static_cast<uint32_t>(kMaxFileRecordSize))
    return false;

  // All checks lie before this point, so no early return can skip the matching release. The module
  // reacts to its new values while audio is held, and the editor is refreshed only after the
  // release.
  owner_.holdAudioForLoad(instrument);
  table->readState(record, static_cast<int32_t>(size), instrument);
  module->changed(instrument, -1);
  owner_.moduleValuesChanged(instrument);
  owner_.releaseAudioAfterLoad();
  owner_.refreshModuleEditor();
  return true;
}

bool ModuleFiles::saveFile(ModuleBase* module, int32_t instrument, const char* path) const {
  const ParamTable* table = tableOf(module);
  if (!table || !path) return false;
  const int32_t size = table->stateSize(instrument);
  if (size < 1) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A record of any other length than announced is given up before the file is opened, so an
  // existing file stays untouched.
  if (table->writeState(bytes.data(), bytes.size(), instrument) != size) return false;

  FileAccess file;
  if (!file.openWrite(path)) return false;
  const bool written = file.write(bytes.data(), size) == size;
  // Closed before the result is judged, so that the failure path leaves no open file and the check
  // below can reopen it.
  file.close();
  if (!written) return false;

  // One byte more than written: a file that is longer (not truncated) shows as well.
  std::vector<uint8_t> back(bytes.size() + 1);
  if (!file.openRead(path)) return false;
  const int32_t read = file.read(back.data(), size + 1);
  return read == size && std::equal(bytes.begin(), bytes.end(), back.begin());
}

bool ModuleFiles::copy(ModuleBase* module, int32_t instrument) const {
  const ParamTable* table = tableOf(module);
  if (!table) return false;
  const int32_t size = table->stateSize(instrument);
  // The size must stay below the buffer size; a record that would fill it exactly is refused, and
  // the previous content remains.
  if (size < 1 || size >= kClipboardSize) return false;
  std::lock_guard<std::mutex> hold(clipboardMutex);
  return table->writeState(clipboard, sizeof clipboard, instrument) > 0;
}

bool ModuleFiles::paste(ModuleBase* module, int32_t instrument) {
  ParamTable* table = tableOf(module);
  if (!table) return false;
  // Taken out of the shared buffer first, so that the module's reactions run without the lock.
  uint8_t record[kClipboardSize];
  {
    std::lock_guard<std::mutex> hold(clipboardMutex);
    std::memcpy(record, clipboard, sizeof record);
  }
  // The clipboard may hold a record of another kind of module. The instrument is not compared, so
  // values copied from one instrument can be pasted into another.
  if (StateRecord::getWord(record + StateRecord::kTagOffset) != module->typeTag()) return false;
  const uint32_t size = StateRecord::getWord(record + StateRecord::kSizeOffset);
  if (size < 1 || size > static_cast<uint32_t>(kClipboardSize)) return false;
  table->readState(record, static_cast<int32_t>(size), instrument);
  owner_.moduleValuesChanged(instrument);
  owner_.refreshModuleEditor();
  return true;
}

// Needs no valid table, unlike the other commands, and takes no instrument: resetParameters alone
// decides what is reset.
bool ModuleFiles::reset(ModuleBase* module) {
  if (!module) return false;
  module->resetParameters();
  owner_.refreshModuleEditor();
  return true;
}
