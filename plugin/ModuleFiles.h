#pragma once
// Module files, the module clipboard and module resets: the five commands a module asks of the
// plug-in through ModuleFileHost (the controller assignment's "Load" and "Save", for example).
//
// A module file (extension "MOD") is exactly one module state record of one instrument, nothing
// before or after it: word 0 the module's type tag, word 1 the record size in bytes (the file's
// useful length), word 2 zero, then the parameter entries (little-endian words).
//
// The module clipboard is one 4000-byte buffer shared by every plug-in instance in the process,
// holding one state record; it starts empty (all zero). A mutex guards it, as instances may be
// driven from different user-interface threads.
//
// Commands:
//   Load  - open dialog, then the file's record into the module; values the record does not
//           hold keep their current values. Failures are silent and change nothing.
//   Save  - save dialog, then the module's record, exactly its bytes.
//   Copy  - the module's record into the clipboard; refused at kClipboardSize bytes or more.
//   Paste - the clipboard's record into the module, when its type tag is the module's.
//   Reset - the module's resetParameters.
// The dialogs are titled with the module name, offer "<name> Module Parameters" (*.MOD) and
// remember their folder under "<product>_MOD_<name>". Before each dialog the default-directory
// value "<product>Mod_<name>" is created when missing and the plug-in's directory is known.
//
// Wiring into the plug-in (PluginBase stays the ModuleFileHost the modules know):
//   1. Derive PluginBase (privately is enough) from ModuleFiles::Owner and implement it:
//        holdAudioForLoad(i)         -> blockAudioFreeingVoices(i) (the load lock; calls nest)
//        releaseAudioAfterLoad()     -> unblockAudio()
//        moduleValuesChanged(i)      -> re-publish the host parameter values, then
//                                       refreshInstrument(i)
//        refreshModuleEditor()       -> refreshEditor()
//        moduleFilesPluginDirectory  -> libraryFolder()          (optional; known after resume)
//        moduleFilesOwnerWindow      -> the editor frame's window, 0 without one (optional)
//   2. Own one after the members it may call:  ModuleFiles moduleFiles_{*this, "Orbex"};
//   3. PluginBase::moduleFileCommand(module, instrument, command, name) returns
//        moduleFiles_.moduleFileCommand(module, instrument, command, name).
//
// Thread: the user-interface thread. The load lock is held only around the reading of the
// record into the module, never during file I/O or a dialog.

#include <cstddef>
#include <cstdint>
#include <string>

#include "modules/ModuleFileHost.h"

class ModuleBase;
class FileDialog;

class ModuleFiles : public ModuleFileHost {
 public:
  static constexpr int32_t kClipboardSize = 4000;  // bytes
  // A module record never exceeds a bank chunk that holds it; a file claiming more is refused
  // before anything is allocated for it.
  static constexpr int32_t kMaxFileRecordSize = 512000;  // bytes
  static constexpr const char* kPattern = "*.MOD";

  // What module files need of the plug-in. All calls come on the user-interface thread.
  class Owner {
   public:
    virtual ~Owner() = default;
    // The plug-in's load lock: hold the audio cycle off and silence the instrument; release.
    virtual void holdAudioForLoad(int32_t instrument) = 0;
    virtual void releaseAudioAfterLoad() = 0;
    // A load (inside the load lock) or a paste changed the instrument's values: re-publish the
    // host parameter values and notify that the instrument changed.
    virtual void moduleValuesChanged(int32_t instrument) = 0;
    // After a load, paste or reset changed something: refresh the editor.
    virtual void refreshModuleEditor() = 0;
    // The folder of the plug-in's library, without a trailing separator; empty when unknown.
    virtual std::string moduleFilesPluginDirectory() { return std::string(); }
    // The native window the dialogs belong to (the editor's frame); 0 for none.
    virtual uintptr_t moduleFilesOwnerWindow() { return 0; }
  };

  // `productName` is the short product name that begins the registry value names ("Orbex").
  ModuleFiles(Owner& owner, const char* productName);

  // User-interface thread. `instrument` selects the module's set (clamped by its table);
  // `moduleName` names the dialog, its file type and its registry values. True when the command
  // did what it names.
  bool moduleFileCommand(ModuleBase* module, int32_t instrument, ModuleFileCommand command,
                         const char* moduleName) override;

  // The commands without their dialogs.
  bool loadFile(ModuleBase* module, int32_t instrument, const char* path);
  // Writes the record, then reads the file back: a write the system could not complete (a full
  // disk shows only when the file is flushed) is a failed save, not a silent loss.
  bool saveFile(ModuleBase* module, int32_t instrument, const char* path) const;
  bool copy(ModuleBase* module, int32_t instrument) const;
  bool paste(ModuleBase* module, int32_t instrument);
  bool reset(ModuleBase* module);

  // Fills `dialog` for the module's files in `mode` (FileDialog::kOpen / kSave).
  void prepareDialog(FileDialog& dialog, const char* moduleName, int32_t mode) const;
  // Creates the default-directory value of the module when it is missing; false when the
  // plug-in's directory is unknown or nothing had to be written.
  bool ensureDefaultDirectory(const char* moduleName);

  // Loads a record held in memory exactly as loadFile does once the file is read (the fuzz target
  // drives it): the type tag must be the module's, the size word at least 1 and within
  // `available` bytes; then the record goes into the module inside the load lock.
  bool loadRecord(ModuleBase* module, int32_t instrument, const uint8_t* record, size_t available);

 private:
  Owner& owner_;
  std::string productName_;
};
