#pragma once
// Windows path text: '\\' and '/' both separate; "C:\" is a drive's root, "\\server\share\" a
// network share's. Pure string work, shared by the Win32 services and their tests.

#include <string>

namespace platform {

struct NativePath {
  static bool isSeparator(char c) { return c == '\\' || c == '/'; }

  // Characters of the root at the start of `path`: 3 for "C:\", 2 for "C:", the length of
  // "\\server\share\" (or "\\server\share") for a share, 1 for "\", 0 for a relative path.
  static size_t rootLength(const std::string& path);

  // The folder of a file path: the text before the last separator, the root keeping its
  // separator ("C:\Orbex.dll" gives "C:\"); empty when there is no separator.
  static std::string folderOf(const std::string& path);

  // Trailing separators removed, except the one a root needs.
  static std::string withoutTrailingSeparator(std::string path);
};

}  // namespace platform
