#pragma once
// FileAccess is the design's file utility facade; platform::FileSystem is the OS service under it.
//
// The path and file utility every file of the plug-in goes through: TUN files, module files,
// FXP/FXB presets, the temporary drag-and-drop file and the preset folders. A plain object with
// at most one open file; create one on the stack where it is needed.
//
// Paths are at most 319 characters (buffers of kPathSize = 320 bytes). An operation that takes
// a path refuses it (reports failure, changes nothing) when it has 319 characters or more.
//
// Separators: '\\', '/' and ':' all end a directory part, so paths written on Windows
// ("D:\a\b.fxp") still split. A path that begins with '/' is a native absolute path of this
// system, where '\\' and ':' are ordinary characters of names: in it only '/' separates.
// The separator the utility writes is the system's own (kSeparator, '/' here).
//
// Results go to the caller's buffer (with its size) or, for the path-building operations, to
// the object's result buffer, valid until the next such call on the same object.
//
// Threads: the user-interface thread and host calls, never the audio thread. Listings do not
// change the process's current directory, so two of them may run at once.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "modules/TextLimits.h"
#include "platform/FileSystem.h"

class FileAccess {
 public:
  static constexpr int32_t kPathSize = kTextBufferSize;      // bytes of a path buffer
  static constexpr int32_t kRefusedLength = kMaxTextLength;  // this long or longer is refused
  static constexpr int32_t kJoinLimit = 318;                 // a joined path must stay shorter
  static constexpr int32_t kResultSize = 340;                // bytes of the result buffer
  static constexpr int32_t kMaxListedNames = 1024;           // a listing stops here
  static constexpr int32_t kNoFile = -1;                     // file operations without an open file
  static constexpr int32_t kEndOfFile = -2;
  static constexpr char kSeparators[] = "\\/:";
  static constexpr char kSeparator = platform::FileSystem::kSeparator;

  // Extensions are given without the dot ("fxp", "DS3") and match without regard to case. An
  // empty list matches every file.
  using Extensions = std::vector<std::string>;

  FileAccess() = default;
  ~FileAccess();
  FileAccess(const FileAccess&) = delete;
  FileAccess& operator=(const FileAccess&) = delete;

  // --- Files. Opening closes the file open before. Only regular files are opened for reading;
  // writing creates or truncates a regular file (never a folder, pipe or device).
  bool openTextRead(const char* path);
  bool openRead(const char* path);
  bool openTextWrite(const char* path);
  bool openWrite(const char* path);
  bool isOpen() const { return file_ != nullptr; }
  void close();
  // True when the path names a regular file that can be opened for reading.
  bool exists(const char* path) const;

  // One line of at most size - 1 characters; drops one trailing line feed, then one carriage
  // return, then one line feed. Returns the length, kEndOfFile at the end, kNoFile.
  int32_t readLine(char* buffer, int32_t size);
  // Exactly n bytes (kEndOfFile when fewer remain), the last forced to zero, then line ends
  // dropped as by readLine. Returns the resulting text length.
  int32_t readBlock(char* buffer, int32_t n);
  // A zero-terminated text, byte by byte, up to its zero or size - 2 characters. Returns the
  // characters stored, kEndOfFile when the file ended before any byte.
  int32_t readText(char* buffer, int32_t size);
  bool writeLine(const char* text);  // the text and a line feed
  // Raw bytes: the count read or written (kNoFile without a file).
  int32_t readWord(void* word);  // 4 bytes, as stored
  int32_t read(void* bytes, int32_t n);
  int32_t write(const void* bytes, int32_t n);
  int32_t tell();   // remembers the position and returns it
  bool seekBack();  // returns to the position remembered by tell

  // Writes the bytes to `name` in the system's temporary folder (created or replaced, never
  // through a link) and returns that path (result buffer); nullptr on failure or when `name` is
  // not a plain file name.
  const char* writeTempFile(const void* data, int32_t size, const char* name);

  // --- Paths.
  // Text before the last separator; a drive root ("D:\") or the root "/" keeps its separator.
  // False for a path without a separator.
  bool directoryOf(const char* path, char* out, int32_t outSize) const;
  // Text after the last separator; the whole path when it has none.
  bool fileNameOf(const char* path, char* out, int32_t outSize) const;
  // Cuts the name at its last '.' (a '.' in a directory part of a path does not count).
  void stripExtension(char* name) const;
  // The text after the last '.' of the name ("" when none): points into `name`.
  const char* extensionOf(const char* name) const;
  bool baseNameOf(const char* path, char* out, int32_t outSize) const;  // name without extension
  // directory + separator + name (no doubled separator); nullptr when 318 characters or more.
  const char* join(const char* directory, const char* name);
  // directory + separator + base name of path + "." + extension; nullptr when too long.
  const char* withExtension(const char* path, const char* directory, const char* extension);
  // Every separator after the second character becomes kSeparator, in place.
  bool normalize(char* path) const;
  // A path without any separator joined to the current directory; other paths as they are.
  const char* absolute(const char* path);
  // The folder of the plug-in's own library file; nullptr when unknown.
  const char* pluginDirectory();
  bool currentDirectory(char* out, int32_t outSize) const;
  bool setCurrentDirectory(const char* path) const;  // normalizes a copy first
  bool createDirectory(const char* path) const;      // one level

  // --- Directories. At most kMaxListedNames names of up to 319 characters, in listing order.
  std::vector<std::string> listFiles(const char* directory, const Extensions& extensions) const;
  // Sub-directories, without names that begin with '.'.
  std::vector<std::string> listDirectories(const char* directory) const;
  // The n-th name (from 0) of listDirectories or listFiles.
  bool nthEntry(const char* directory, int32_t n, bool directories, const Extensions& extensions,
                char* out, int32_t outSize) const;
  // Case-insensitive ascending order; names equal but for case keep their listing order.
  static void sortNames(std::vector<std::string>& names);
  static int compareNames(const std::string& a, const std::string& b);
  // Full path of the first matching file in sorted order; `out` empty on failure.
  bool firstFile(const char* directory, const Extensions& extensions, char* out,
                 int32_t outSize) const;
  // Full path of the file after (next) or before the path's file in the sorted listing of its
  // directory; `out` empty on failure.
  bool neighbourFile(const char* path, bool next, const Extensions& extensions, char* out,
                     int32_t outSize) const;

 private:
  bool open(const char* path, const char* mode, bool forWriting);
  const char* toResult(const std::string& text);

  std::FILE* file_ = nullptr;
  long position_ = 0;
  char buffer_[kResultSize] = {};
};
