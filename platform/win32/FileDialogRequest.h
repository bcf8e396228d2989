#pragma once
// The common open and save dialogs' description of a FileChooser request, kept apart from the
// dialog call so that tests can read it: the filter list ("name\0pattern;pattern\0...\0"), the
// first filter selected, the initial folder, the extension a name typed without one gets, and
// the style (explorer, the path must exist, no read-only box, the current directory untouched).

#include <windows.h>
// After windows.h, which it builds on.
#include <commdlg.h>

#include <string>

#include "platform/FileChooser.h"

namespace platform {

class FileDialogRequest {
 public:
  static constexpr DWORD kPathRoom = MAX_PATH;  // characters of the chosen path, its zero included

  explicit FileDialogRequest(const FileChooser::Request& request);
  FileDialogRequest(const FileDialogRequest&) = delete;
  FileDialogRequest& operator=(const FileDialogRequest&) = delete;

  // Points into this object: valid while it lives.
  OPENFILENAMEA& dialog() { return fields; }
  const std::string& filter() const { return filterList; }
  std::string chosenPath() const { return pathBuffer; }

 private:
  std::string title;
  std::string filterList;
  std::string initialFolder;
  std::string defaultExtension;
  char pathBuffer[kPathRoom] = {};
  OPENFILENAMEA fields{};
};

}  // namespace platform
