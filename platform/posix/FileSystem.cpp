/*
 * Wraps the POSIX calls for folders and paths and reports failure through the results.
 * listFolder() and kindOf() both follow symbolic links and classify through kindOfMode(), so a
 * link counts as what it points to. createDirectories() asks kindOf() before and after its work,
 * so success means that the folder is there, whoever made it.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

FileSystem::EntryKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileSystem::EntryKind::File;
  if (S_ISDIR(mode)) return FileSystem::EntryKind::Directory;
  return FileSystem::EntryKind::Other;
}

}  // namespace

bool FileSystem::listFolder(const std::string& folder, const EntryVisitor& visit) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return false;
  int folderFd = ::dirfd(listing);
  while (dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::Missing;
    if (entry->d_type == DT_REG) {
      kind = EntryKind::File;
    } else if (entry->d_type == DT_DIR) {
      kind = EntryKind::Directory;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(folderFd, entry->d_name, &info, 0) == 0) kind = kindOfMode(info.st_mode);
    }
    // A visitor that returns false ends the listing early, which still counts as success.
    if (!visit(name, kind)) break;
  }
  ::closedir(listing);
  return true;
}

FileSystem::EntryKind FileSystem::kindOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? EntryKind::Missing : EntryKind::Other;
  return kindOfMode(info.st_mode);
}

bool FileSystem::currentDirectory(std::string& path) {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) {
      path = buffer.data();
      return true;
    }
    // ERANGE means the buffer is too small; it doubles from 4096 bytes up to 1 MiB before giving
    // up.
    if (errno != ERANGE || buffer.size() >= (1u << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
}

bool FileSystem::setCurrentDirectory(const std::string& path) {
  return !path.empty() && ::chdir(path.c_str()) == 0;
}

bool FileSystem::createDirectory(const std::string& path, unsigned mode) {
  return !path.empty() && ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool FileSystem::createDirectories(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  if (kindOf(path) == EntryKind::Directory) return true;
  // Create each missing level from the top; a level made meanwhile by another process is fine.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    // "/a//b" gives the levels "/a", "/a/" and "/a//b"; the middle one ends in a slash and is
    // skipped.
    std::string level = path.substr(0, slash);
    if (!level.empty() && level.back() != '/' &&
        ::mkdir(level.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
      return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST also comes from a plain file of that name, so the last level is checked to be a folder.
  return kindOf(path) == EntryKind::Directory;
}

}  // namespace platform
