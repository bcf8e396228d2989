/*
 * Splits Windows paths by their text alone, without asking the file system; rootLength measures
 * the part that folderOf and withoutTrailingSeparator must not cut into.
 */
#include "platform/win32/NativePath.h"

namespace platform {

size_t NativePath::rootLength(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    // "\\server\share\": past the server's name, the share's name and the separator after it.
    size_t end = 2;
    // For "\\srv\data\x" the first pass ends at 6 and the second at 11, just past the share's
    // separator.
    for (int part = 0; part < 2 && end < path.size(); ++part) {
      while (end < path.size() && !isSeparator(path[end])) ++end;
      if (end < path.size()) ++end;
    }
    return end;
  }
  return !path.empty() && isSeparator(path[0]) ? 1 : 0;
}

std::string NativePath::folderOf(const std::string& path) {
  size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos) return std::string();
  size_t root = rootLength(path);
  // In "C:\x" the separator at 2 lies inside the root of 3, so the whole root is kept.
  return separator < root ? path.substr(0, root) : path.substr(0, separator);
}

std::string NativePath::withoutTrailingSeparator(std::string path) {
  size_t root = rootLength(path);
  while (path.size() > root && isSeparator(path.back())) path.pop_back();
  return path;
}

}  // namespace platform
