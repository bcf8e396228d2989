// Programs of PluginBase and OrbexPlugin: the host's program calls, program and bank selection
// over the two preset lists, preset scanning and FXP files. Chunks are in PluginChunks.cpp.
//
// Everything here runs on the user-interface thread, or in idle for the program and bank
// changes that came through MIDI.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine/voice/SynGloIns.h"
#include "platform/Clock.h"
#include "platform/MessageDialog.h"
#include "plugin/FxpFile.h"
#include "plugin/OrbexPlugin.h"
#include "plugin/PluginBase.h"
#include "settings/FileAccess.h"

using platform::Clock;

namespace {
constexpr size_t kMaxPathLength = FileAccess::kRefusedLength;
constexpr const char* kLoadErrorCaption = "Load Error";
constexpr const char* kLoadErrorText = "This preset could not be loaded!";

// setProgram's display refresh may come back into setProgram through the host; one flag for
// every instance in the process keeps that from recursing.
std::atomic<bool> displayRefreshRunning{false};

std::string boundedPath(const char* path) {
  return path ? std::string(path, strnlen(path, kMaxPathLength)) : std::string();
}
}  // namespace

// ---- The host's program calls ----

void PluginBase::setProgram(VstInt32 program) {
  if (programs_.restoredRecently(Clock::milliseconds())) {
    // A host restoring a session sets its remembered program right after the chunk; loading
    // that file would replace the sound just restored.
    if (!displayRefreshRunning.exchange(true)) {
      updateDisplay();
      displayRefreshRunning.store(false);
    }
    return;
  }
  if (opened_.load() && program != curProgram) selectProgram(currentInstrument_, program);
}

bool PluginBase::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
  if (!text || index < 0 || index >= PresetFileList::kCapacity) return false;
  if (!presetsScanned_.load()) {
    programs_.namesAvailable().store(false);
    scanPresets();
    programs_.namesAvailable().store(true);
  }
  // The interface's buffer holds kVstMaxProgNameLen bytes, fewer than an FXP name's 27
  // characters: the name is cut to fit it.
  vstCopyString(text, programs_.programList().name(index), kVstMaxProgNameLen);
  return true;
}

void PluginBase::getProgramName(char* name) {
  if (!name) return;
  if (!getProgramNameIndexed(0, curProgram, name)) *name = '\0';
}

void PluginBase::setProgramName(char* name) {
  if (!name || !synthGlobal_) return;
  const std::string text(name, strnlen(name, kVstMaxProgNameLen - 1));
  synthGlobal_->setText(currentInstrument_, SynGloIns::kProgramName, text.c_str());
  moduleParameterChanged(synthGlobal_, SynGloIns::kProgramName, currentInstrument_);
}

bool PluginBase::copyProgram(VstInt32 /*destination*/) {
  return false;
}

// ---- Selection over the preset lists ----

bool PluginBase::selectProgramFile(int32_t instrument, int32_t program) {
  if (program < 0 || program >= setup_.programCount) return false;
  instrument = clampInstrument(instrument);
  if (instrument != currentInstrument_ || program >= programs_.programList().count()) return false;
  instrumentSettings_.setValue(instrument, InstrumentSettings::kProgram, program);
  const std::string path = programs_.programList().fullPath(program);
  instrumentSettings_.setText(instrument, InstrumentSettings::kPresetLoadPath, path.c_str());
  const bool loaded = loadPresetPathSetting(instrument);
  if (instrument == currentInstrument_) {
    instrumentSettings_.setValue(instrument, InstrumentSettings::kProgram, program);
    curProgram = program;
  }
  return loaded;
}

bool PluginBase::selectBankFolder(int32_t instrument, int32_t bank) {
  instrument = clampInstrument(instrument);
  if (instrument != currentInstrument_ || bank < 0 || bank >= PresetFileList::kCapacity ||
      bank >= programs_.bankList().count())
    return false;
  instrumentSettings_.setValue(instrument, InstrumentSettings::kBank, bank);
  instrumentSettings_.setValue(instrument, InstrumentSettings::kProgram, 0);
  const std::string folder = programs_.bankList().fullPath(bank);
  programs_.programList().readDirectory(folder.c_str(), false);
  if (programs_.programList().count() == 0) {
    refreshEditor();
    return false;
  }
  const std::string first = programs_.programList().fullPath(0);
  instrumentSettings_.setText(instrument, InstrumentSettings::kPresetLoadPath, first.c_str());
  const bool loaded = loadPresetPathSetting(instrument);
  instrumentSettings_.setValue(instrument, InstrumentSettings::kProgram, 0);
  curProgram = 0;
  return loaded;
}

bool PluginBase::stepProgram(int32_t instrument, bool up) {
  instrument = clampInstrument(instrument);
  const int32_t count = programs_.programList().count();
  if (instrument != currentInstrument_ || count <= 0) return false;
  const int32_t current = instrumentSettings_.value(instrument, InstrumentSettings::kProgram);
  const int32_t program = std::clamp(current + (up ? 1 : -1), 0, count - 1);
  return selectProgram(instrument, program);
}

void PluginBase::locatePresetPath(int32_t instrument, const char* path) {
  instrument = clampInstrument(instrument);
  if (instrument != currentInstrument_ || !path || !*path) return;
  // The path may live in a list's own buffer, which the finds below rewrite.
  const std::string where = boundedPath(path);
  // A program of the scanned folder itself (its starter set) keeps that folder's sub-folders
  // as the banks; looking it up as a bank would list the folders beside the preset folder.
  char folder[FileAccess::kPathSize] = {};
  FileAccess paths;
  const bool inRoot = !programs_.presetRoot().empty() &&
                      paths.directoryOf(where.c_str(), folder, sizeof folder) &&
                      programs_.presetRoot() == folder;
  int32_t bank = 0;
  if (inRoot)
    programs_.bankList().readDirectory(programs_.presetRoot().c_str(), true);
  else
    bank = std::max(programs_.bankList().find(where.c_str(), true), 0);
  const int32_t program = std::max(programs_.programList().find(where.c_str(), false), 0);
  instrumentSettings_.setValue(instrument, InstrumentSettings::kBank, bank);
  instrumentSettings_.setValue(instrument, InstrumentSettings::kProgram, program);
  curProgram = program;
  if (programs_.namesAvailable().load()) {
    refreshEditor();
    updateDisplay();
  }
}

// ---- Scanning the preset folder ----

void PluginBase::scanPresetFolder(const char* subfolder) {
  FileAccess paths;
  const char* library = paths.pluginDirectory();
  if (!library || !subfolder) return;
  const std::string root = library;
  const char* folder = paths.join(root.c_str(), subfolder);
  if (!folder) return;
  const std::string directory = folder;
  scanPresetDirectory(directory.c_str());
}

void PluginBase::scanPresetDirectory(const char* folder) {
  std::string directory = boundedPath(folder);
  while (directory.size() > 1 && directory.back() == FileAccess::kSeparator) directory.pop_back();
  programs_.presetRoot() = directory;
  // Before open a host may ask for names; nothing can load yet, so the scan that loads the
  // first program waits for the first resume.
  if (!opened_.load()) {
    programs_.bankList().readDirectory(directory.c_str(), true);
    programs_.programList().readDirectory(directory.c_str(), false);
    return;
  }
  // A state restored by a chunk stays: the lists are read, nothing is loaded over it.
  if (programs_.wasRestored()) {
    programs_.bankList().readDirectory(directory.c_str(), true);
    programs_.programList().readDirectory(directory.c_str(), false);
    presetsScanned_.store(true);
    return;
  }
  const VstInt32 saved = curProgram;
  setProgram(0);
  programs_.bankList().readDirectory(directory.c_str(), true);
  programs_.programList().readDirectory(directory.c_str(), false);
  if (programs_.programList().count() > 0) {
    const std::string first = programs_.programList().fullPath(0);
    loadPresetFile(first.c_str());
    if (!programs_.presetPaths().empty() && programs_.presetPaths()[0].empty())
      programs_.presetPaths()[0] = first;
  }
  presetsScanned_.store(true);
  setProgram(saved);
}

// ---- FXP files ----

bool PluginBase::isAcceptedId(uint32_t id) const {
  return FxpFile::isAcceptedId(identifierList_.c_str(), id);
}

bool PluginBase::savePresetFile(const char* path) {
  if (!path || !*path) return false;
  const std::string target = boundedPath(path);
  void* data = nullptr;
  const int32_t size = getProgramChunk(currentInstrument_, &data);
  if (size <= 0 || !data) return false;
  // The name of the current program in the list, without a scan (a scan would load a program
  // and replace the chunk just built).
  const char* name = programs_.programList().name(curProgram);
  if (!FxpFile::save(target.c_str(), static_cast<uint32_t>(cEffect.uniqueID), name,
                     static_cast<const uint8_t*>(data), size))
    return false;
  keepPresetPath(target);
  return true;
}

bool PluginBase::loadPresetFile(const char* path) {
  if (!path || !*path) return false;
  const std::string source = boundedPath(path);
  std::vector<uint8_t> chunk;
  if (FxpFile::load(source.c_str(), identifierList_.c_str(), chunk) != FxpFile::Result::Ok)
    return false;
  // A chunk that does not load (malformed, or the instrument busy) is a failed load too.
  if (setProgramChunk(currentInstrument_, chunk.data(), static_cast<int32_t>(chunk.size())) <= 0)
    return false;
  keepPresetPath(source);
  return true;
}

// After a file was saved or loaded: it is the instrument's preset path and its place in the
// lists, and the host hears of it through the Dummy entry (on, then off).
void PluginBase::keepPresetPath(const std::string& path) {
  locatePresetPath(currentInstrument_, path.c_str());
  if (static_cast<size_t>(currentInstrument_) < programs_.presetPaths().size())
    programs_.presetPaths()[static_cast<size_t>(currentInstrument_)] = path;
  if (dummyEntry_ < 0) return;
  AudioEffect::setParameterAutomated(dummyEntry_, 1.0f);
  AudioEffect::setParameterAutomated(dummyEntry_, 0.0f);
}

bool PluginBase::loadPresetPathSetting(int32_t instrument) {
  char path[FileAccess::kPathSize] = {};
  instrumentSettings_.text(clampInstrument(instrument), InstrumentSettings::kPresetLoadPath, path,
                           sizeof path);
  if (!*path) return false;
  if (loadPresetFile(path)) return true;
  platform::MessageDialog::show(kLoadErrorCaption, kLoadErrorText,
                                platform::MessageDialog::Kind::Ok);
  return false;
}

bool PluginBase::savePresetPathSetting(int32_t instrument) {
  char path[FileAccess::kPathSize] = {};
  instrumentSettings_.text(clampInstrument(instrument), InstrumentSettings::kPresetSavePath, path,
                           sizeof path);
  return savePresetFile(path);
}

// ---- The product's preset folder ----

bool OrbexPlugin::selectProgram(int32_t instrument, int32_t program) {
  return selectProgramFile(instrument, program);
}

bool OrbexPlugin::selectBank(int32_t instrument, int32_t bank) {
  return selectBankFolder(instrument, bank);
}

void OrbexPlugin::scanPresets() {
  scanPresetFolder(kPresetFolder);
}
