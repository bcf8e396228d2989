// Folders on Windows. Names are matched by the file system itself, without regard to case.
#include "platform/FileSystem.h"

#include <windows.h>

#include <vector>

#include "platform/win32/NativePath.h"

namespace platform {
namespace {

bool missingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

FileSystem::EntryKind kindOfAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileSystem::EntryKind::Directory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return FileSystem::EntryKind::Other;
  return FileSystem::EntryKind::File;
}

// A link (reparse point) is judged by what it leads to: opening it follows it.
FileSystem::EntryKind kindOfTarget(const std::string& path) {
  HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileSystem::EntryKind::Missing;
  BY_HANDLE_FILE_INFORMATION information{};
  bool known = GetFileInformationByHandle(handle, &information) != 0;
  DWORD type = GetFileType(handle);
  CloseHandle(handle);
  if (!known)
    return type == FILE_TYPE_DISK ? FileSystem::EntryKind::Missing : FileSystem::EntryKind::Other;
  return kindOfAttributes(information.dwFileAttributes);
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty() || NativePath::isSeparator(folder.back())) return folder + name;
  return folder + FileSystem::kSeparator + name;
}

}  // namespace

bool FileSystem::listFolder(const std::string& folder, const EntryVisitor& visit) {
  if (folder.empty()) return false;
  WIN32_FIND_DATAA entry{};
  HANDLE listing = FindFirstFileA(joined(folder, "*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) {
    // An empty folder has no entries, not even "." (a drive's root): that is still a listing.
    return GetLastError() == ERROR_FILE_NOT_FOUND && kindOf(folder) == EntryKind::Directory;
  }
  do {
    std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    EntryKind kind = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT
                         ? kindOfTarget(joined(folder, name))
                         : kindOfAttributes(entry.dwFileAttributes);
    if (!visit(name, kind)) break;
  } while (FindNextFileA(listing, &entry));
  FindClose(listing);
  return true;
}

FileSystem::EntryKind FileSystem::kindOf(const std::string& path) {
  if (path.empty()) return EntryKind::Missing;
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return missingError(GetLastError()) ? EntryKind::Missing : EntryKind::Other;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return kindOfTarget(path);
  return kindOfAttributes(attributes);
}

bool FileSystem::currentDirectory(std::string& path) {
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  if (size == 0) return false;
  std::vector<char> buffer(size);
  DWORD length = GetCurrentDirectoryA(size, buffer.data());
  if (length == 0 || length >= size) return false;
  path.assign(buffer.data(), length);
  return true;
}

bool FileSystem::setCurrentDirectory(const std::string& path) {
  return !path.empty() && SetCurrentDirectoryA(path.c_str()) != 0;
}

// The permission bits have no meaning here: a folder inherits the rights of its parent.
bool FileSystem::createDirectory(const std::string& path, unsigned /*mode*/) {
  return !path.empty() && CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool FileSystem::createDirectories(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  if (kindOf(path) == EntryKind::Directory) return true;
  // Create each missing level below the root; a level made meanwhile by another process is fine.
  for (size_t at = NativePath::rootLength(path);; ++at) {
    at = path.find_first_of(kSeparators, at);
    std::string level = path.substr(0, at);
    if (!level.empty() && !NativePath::isSeparator(level.back()) && !createDirectory(level, mode) &&
        GetLastError() != ERROR_ALREADY_EXISTS && kindOf(level) != EntryKind::Directory)
      return false;
    if (at == std::string::npos) break;
  }
  return kindOf(path) == EntryKind::Directory;
}

}  // namespace platform
