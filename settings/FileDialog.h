#pragma once
// FileDialog is the design's file dialog facade; platform::FileChooser is the OS service under it.
//
// The program's own open/save dialog: the system dialog (platform::FileChooser) prepared with a
// title, one file-type filter and the folder last used for this kind of file, plus the program's
// overwrite question (platform::MessageDialog). Module files use it directly; the editor's file
// buttons derive from it.
//
// The last folder is kept in the registry (RegistryStore) under `registryName`: read when `run`
// starts without a folder, written after every successful choice and when the dialog is
// destroyed with a folder set. Dialogs that share a registry name share their folder.
//
// The process's current directory is never read or changed: a host runs many threads and other
// plug-ins, and a change of it would race them. The folder of the chosen file becomes
// `lastFolder`, and the dialog is told its initial folder instead.
//
// Without an owner attached (the plug-in that shows the dialog) `run` shows nothing and returns
// an empty text. The owner window is the native window the dialog belongs to (the editor's
// frame), or 0 for none.
//
// Thread: the host's user-interface thread; `run` is modal.

#include <cstdint>
#include <string>

#include "modules/TextLimits.h"

class FileDialog {
 public:
  enum Mode : int32_t { kOpen = 0, kSave = 1 };  // other values show no dialog
  static constexpr int32_t kExtraPatternCount = 3;
  static constexpr int32_t kFolderSize = kTextBufferSize;  // a folder: at most 319 characters
  static constexpr int32_t kPathSize = 260;  // bytes of a chosen path: at most 259 characters
  static constexpr const char* kDefaultRegistryName = "FileDialog";
  static constexpr const char* kOverwriteQuestion = "Overwrite existing file ?";

  explicit FileDialog(bool attached = false, uintptr_t ownerWindow = 0);
  virtual ~FileDialog();
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;

  // Shows the dialog of `mode` and returns the chosen file's full path; empty when the user
  // cancelled, declined to overwrite, the mode is neither open nor save, the path does not fit
  // kPathSize, or no owner is attached.
  virtual const std::string& run();
  // Keeps a copy of the name; a missing or empty name gives the default "FileDialog".
  virtual void setRegistryName(const char* name);

  void attach(uintptr_t ownerWindow = 0) {
    attached_ = true;
    ownerWindow_ = ownerWindow;
  }
  void detach() {
    attached_ = false;
    ownerWindow_ = 0;
  }
  bool isAttached() const { return attached_; }
  uintptr_t ownerWindow() const { return ownerWindow_; }

  // Texts are copied; a missing text counts as empty.
  void setTitle(const char* title) { title_ = title ? title : ""; }
  void setTypeText(const char* typeText) { typeText_ = typeText ? typeText : ""; }
  // "*.FXP": the first pattern; its extension (after the last '.') is given to a typed name
  // that has none.
  void setPattern(const char* pattern) { pattern_ = pattern ? pattern : ""; }
  // Slot 0..2; a missing or empty pattern removes the slot's pattern.
  void setExtraPattern(int32_t slot, const char* pattern);
  void setMode(int32_t mode) { mode_ = mode; }

  const std::string& title() const { return title_; }
  const std::string& typeText() const { return typeText_; }
  const std::string& pattern() const { return pattern_; }
  const std::string& extraPattern(int32_t slot) const;
  int32_t mode() const { return mode_; }
  const std::string& registryName() const { return registryName_; }
  const std::string& lastFolder() const { return lastFolder_; }
  const std::string& path() const { return path_; }

 private:
  // Shows the system dialog and asks the overwrite question; the accepted path or empty.
  std::string choose();

  std::string title_ = "File Dialog";
  std::string typeText_ = "Any File";
  std::string pattern_ = "*.*";
  std::string extraPatterns_[kExtraPatternCount];
  int32_t mode_ = kOpen;
  std::string registryName_ = kDefaultRegistryName;
  std::string lastFolder_;
  std::string path_;
  bool attached_ = false;
  uintptr_t ownerWindow_ = 0;
};
