#pragma once
// Platform side of file access: the OS folder calls under FileAccess (settings/), the design's
// facade, which the plug-in's file operations go through.
//
// Folders and the process's current directory. Paths are native: on POSIX '/' separates and any
// other byte belongs to a name; on Windows '\\' and '/' both separate, and names are compared
// without regard to case by the file system itself. All calls fail by result (false), never by
// exception.

#include <functional>
#include <string>

namespace platform {

class FileSystem {
 public:
#ifdef _WIN32
  static constexpr char kSeparator = '\\';      // the separator this system writes
  static constexpr char kSeparators[] = "\\/";  // every character that ends a folder's name
#else
  static constexpr char kSeparator = '/';
  static constexpr char kSeparators[] = "/";
#endif

  // Other: devices, pipes, sockets. Missing: nothing there (or a link to nothing).
  enum class EntryKind { File, Directory, Other, Missing };
  // Called once per entry of a listing, "." and ".." left out; return false to stop.
  using EntryVisitor = std::function<bool(const std::string& name, EntryKind kind)>;

  // Visits the entries of a folder in the order the system lists them. Links are followed to
  // tell files from folders (a dangling link is Missing). False when the folder cannot be opened.
  static bool listFolder(const std::string& folder, const EntryVisitor& visit);

  static EntryKind kindOf(const std::string& path);  // follows links

  static bool currentDirectory(std::string& path);
  static bool setCurrentDirectory(const std::string& path);

  // Creates one folder (the parent must exist); false when it cannot be made or already exists.
  static bool createDirectory(const std::string& path, unsigned mode = 0777);
  // Creates a folder and its missing parents; true when the folder exists afterwards.
  static bool createDirectories(const std::string& path, unsigned mode = 0777);
};

}  // namespace platform
