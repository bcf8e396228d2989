/*
 * Picks the folder for temporary files: TMPDIR when it is an absolute path to an existing
 * directory, without trailing slashes, else "/tmp".
 */
#include "platform/TempFolder.h"

#include <cstdlib>

#include "platform/FileSystem.h"

namespace platform {

std::string TempFolder::path() {
  const char* chosen = std::getenv("TMPDIR");
  std::string folder = chosen ? chosen : "";
  if (folder.empty() || folder[0] != '/' ||
      FileSystem::kindOf(folder) != FileSystem::EntryKind::Directory)
    return "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace platform
