// A file's identity on Windows: its volume's serial number and its file index.
#include "host/render/FileIdentity.h"

#include <windows.h>

namespace {

bool identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& information) {
  // No access asked for: only the file's information is read (folders open too).
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  return known;
}

}  // namespace

FileMatch matchExistingFiles(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  if (!identify(a, first) || !identify(b, second)) return FileMatch::kNotBothThere;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
                 first.nFileIndexHigh == second.nFileIndexHigh &&
                 first.nFileIndexLow == second.nFileIndexLow
             ? FileMatch::kSame
             : FileMatch::kDifferent;
}
