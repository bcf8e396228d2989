/*
 * Reads and writes one stdio file at a time and offers path and folder helpers around it. The open
 * functions share one check and replace the file held in file_, on which the read, write and
 * position methods then work. Path helpers either fill a caller's buffer through copyOut or return
 * a pointer to buffer_ through toResult; the latter holds only until the next such call on the
 * same object. Folder queries build on listing, and those that need an order sort the names first.
 */
#include "settings/FileAccess.h"

#include <algorithm>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/LibraryPath.h"
#include "platform/TempFolder.h"

namespace {

using platform::FileSystem;

// "e": the descriptor does not leak into programs the host starts.
#ifdef __GLIBC__
constexpr const char* kReadMode = "rbe";
constexpr const char* kWriteMode = "wbe";
#else
constexpr const char* kReadMode = "rb";
constexpr const char* kWriteMode = "wb";
#endif

// strnlen stops at the limit, so an overlong text is not scanned to its end. An empty path passes;
// callers that cannot use one test for it themselves.
bool refused(const char* path) {
  return !path || strnlen(path, FileAccess::kRefusedLength) >= FileAccess::kRefusedLength;
}

// A native absolute path ("/home/...") is split at '/' only; anything else at all three.
bool isSeparator(std::string_view path, char c) {
  if (!path.empty() && path[0] == '/') return c == '/';
  // strchr also finds the terminating zero of its string, so without the second test '\0' would
  // count as a separator.
  return std::strchr(FileAccess::kSeparators, c) != nullptr && c != '\0';
}

size_t lastSeparator(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;)
    if (isSeparator(path, path[i])) return i;
  return std::string_view::npos;
}

bool hasSeparator(std::string_view path) {
  return lastSeparator(path) != std::string_view::npos;
}

bool endsWithSeparator(std::string_view path) {
  return !path.empty() && isSeparator(path, path.back());
}

// Position of the extension's '.', in the name part only; npos when there is none.
size_t extensionDot(std::string_view path) {
  // A dot in a folder name does not count: in "/a.b/c" the last dot is at 2 but the name starts at
  // 5, so there is no extension. In ".cfg" the dot at 0 does count.
  size_t nameStart = lastSeparator(path);
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  size_t dot = path.rfind('.');
  return dot == std::string_view::npos || dot < nameStart ? std::string_view::npos : dot;
}

// Text that does not fit with its terminating zero is refused, not cut short, and `out` is then
// left as it was.
bool copyOut(std::string_view text, char* out, int32_t outSize) {
  if (!out || outSize <= 0 || text.size() >= static_cast<size_t>(outSize)) return false;
  std::memmove(out, text.data(), text.size());  // `out` may be the input itself
  out[text.size()] = '\0';
  return true;
}

void emptyOut(char* out, int32_t outSize) {
  if (out && outSize > 0) out[0] = '\0';
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Extensions are given without the dot and compared without regard to ASCII case. For "A.WAV" and
// "wav" the dot must stand at 5 - 3 - 1 = 1. An empty list accepts every name, while an empty
// entry matches none.
bool hasExtension(const std::string& name, const FileAccess::Extensions& extensions) {
  if (extensions.empty()) return true;
  for (const std::string& extension : extensions) {
    if (extension.empty() || name.size() < extension.size() + 1) continue;
    size_t dot = name.size() - extension.size() - 1;
    if (name[dot] != '.') continue;
    bool same = true;
    for (size_t i = 0; i < extension.size() && same; ++i)
      same = lowerAscii(name[dot + 1 + i]) == lowerAscii(extension[i]);
    if (same) return true;
  }
  return false;
}

std::vector<std::string> listing(const char* directory, FileSystem::EntryKind wanted,
                                 const FileAccess::Extensions& extensions) {
  std::vector<std::string> names;
  if (refused(directory) || directory[0] == '\0') return names;
  FileSystem::listFolder(directory, [&](const std::string& name, FileSystem::EntryKind kind) {
    if (kind != wanted || name.size() >= static_cast<size_t>(FileAccess::kPathSize)) return true;
    // For folders this drops "." and ".." along with every other name that starts with a dot;
    // files are filtered by extension only. The names stay in the order in which listFolder
    // reports them.
    if (wanted == FileSystem::EntryKind::Directory ? name[0] == '.'
                                                   : !hasExtension(name, extensions))
      return true;
    names.push_back(name);
    return names.size() < static_cast<size_t>(FileAccess::kMaxListedNames);
  });
  return names;
}

std::string joined(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!endsWithSeparator(directory)) path += FileAccess::kSeparator;
  path.append(name);
  return path;
}

}  // namespace

FileAccess::~FileAccess() {
  close();
}

// --- Files.

bool FileAccess::open(const char* path, const char* mode, bool forWriting) {
  // The previous file is closed first, so after a failed open no file is held at all.
  close();
  if (refused(path) || path[0] == '\0') return false;
  FileSystem::EntryKind kind = FileSystem::kindOf(path);
  // A folder opens for reading here but not on other systems, and a pipe would block the
  // thread until someone writes to it: only regular files, or a new one when writing.
  if (kind != FileSystem::EntryKind::File &&
      !(forWriting && kind == FileSystem::EntryKind::Missing))
    return false;
  file_ = std::fopen(path, mode);
  return file_ != nullptr;
}

// Text and binary modes are the same on this system; line ends are handled by readLine.
bool FileAccess::openTextRead(const char* path) {
  return open(path, kReadMode, false);
}
bool FileAccess::openRead(const char* path) {
  return open(path, kReadMode, false);
}
bool FileAccess::openTextWrite(const char* path) {
  return open(path, kWriteMode, true);
}
bool FileAccess::openWrite(const char* path) {
  return open(path, kWriteMode, true);
}

void FileAccess::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// True only for a regular file that can also be opened for reading, so an unreadable file counts
// as absent.
bool FileAccess::exists(const char* path) const {
  if (refused(path) || path[0] == '\0' || FileSystem::kindOf(path) != FileSystem::EntryKind::File)
    return false;
  std::FILE* probe = std::fopen(path, kReadMode);
  if (!probe) return false;
  std::fclose(probe);
  return true;
}

namespace {

// Removes one line end in either order: "ab\r\n" loses '\n' and then '\r', while "ab\n\r" loses
// '\r' and then, in the third step, '\n'. Returns the length that is left.
int32_t stripLineEnd(char* text) {
  size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') text[--length] = '\0';
  if (length > 0 && text[length - 1] == '\r') text[--length] = '\0';
  if (length > 0 && text[length - 1] == '\n') text[--length] = '\0';
  return static_cast<int32_t>(length);
}

}  // namespace

// An empty line returns 0. A line longer than size - 1 characters comes in pieces, with the rest
// left for the next call.
int32_t FileAccess::readLine(char* buffer, int32_t size) {
  if (!file_) return kNoFile;
  if (!buffer || size < 2) return kEndOfFile;  // no room for a single character
  if (!std::fgets(buffer, size, file_)) return kEndOfFile;
  return stripLineEnd(buffer);
}

// Reads a fixed-size text record, and a shorter rest counts as end of file. The last byte gives
// way to the terminating zero, so a block of 8 holds at most 7 characters.
int32_t FileAccess::readBlock(char* buffer, int32_t n) {
  if (!file_) return kNoFile;
  if (!buffer || n < 1) return kEndOfFile;
  if (std::fread(buffer, 1, static_cast<size_t>(n), file_) != static_cast<size_t>(n))
    return kEndOfFile;
  buffer[n - 1] = '\0';
  return stripLineEnd(buffer);
}

// Reads across line ends up to a zero byte, which is consumed but not stored, the end of the file
// or a full buffer. kEndOfFile is returned only when the file ends before any character; a zero
// byte at once gives 0.
int32_t FileAccess::readText(char* buffer, int32_t size) {
  if (!file_) return kNoFile;
  if (!buffer || size < 1) return 0;
  int32_t stored = 0;
  bool ended = false;
  while (stored < size - 2) {
    int c = std::fgetc(file_);
    if (c == EOF) {
      ended = true;
      break;
    }
    if (c == 0) break;
    buffer[stored++] = static_cast<char>(c);
  }
  buffer[stored] = '\0';
  return ended && stored == 0 ? kEndOfFile : stored;
}

bool FileAccess::writeLine(const char* text) {
  if (!file_ || !text) return false;
  return std::fputs(text, file_) >= 0 && std::fputc('\n', file_) != EOF;
}

int32_t FileAccess::readWord(void* word) {
  return read(word, 4);
}

int32_t FileAccess::read(void* bytes, int32_t n) {
  if (!file_) return kNoFile;
  if (!bytes || n <= 0) return 0;
  return static_cast<int32_t>(std::fread(bytes, 1, static_cast<size_t>(n), file_));
}

int32_t FileAccess::write(const void* bytes, int32_t n) {
  if (!file_) return kNoFile;
  if (!bytes || n <= 0) return 0;
  return static_cast<int32_t>(std::fwrite(bytes, 1, static_cast<size_t>(n), file_));
}

// Also remembers the position for seekBack, which fails as long as position_ is negative, as it is
// after a failed ftell.
int32_t FileAccess::tell() {
  if (!file_) return kNoFile;
  position_ = std::ftell(file_);
  return static_cast<int32_t>(position_);
}

bool FileAccess::seekBack() {
  return file_ && position_ >= 0 && std::fseek(file_, position_, SEEK_SET) == 0;
}

const char* FileAccess::writeTempFile(const void* data, int32_t size, const char* name) {
  // The name must be a plain file name: a separator or ".." would lead out of the temporary
  // folder. Null data is accepted with size 0 and gives an empty file.
  if (!name || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
      std::strpbrk(name, kSeparators) || size < 0 || (size > 0 && !data))
    return nullptr;
  std::string path = joined(platform::TempFolder::path(), name);
  if (path.size() >= static_cast<size_t>(kRefusedLength)) return nullptr;
  // Written beside and renamed into place: an existing link under the name is replaced, never
  // followed, and another user's file under the name in a shared folder is not touched.
  if (!platform::AtomicFile::replace(path, data, static_cast<size_t>(size), 0644)) return nullptr;
  return toResult(path);
}

// --- Paths.

const char* FileAccess::toResult(const std::string& text) {
  // The callers pass a std::string of their own, so a path that itself points into buffer_ has
  // been copied before the buffer is overwritten.
  if (text.size() >= static_cast<size_t>(kResultSize)) return nullptr;
  std::memcpy(buffer_, text.c_str(), text.size() + 1);
  return buffer_;
}

bool FileAccess::directoryOf(const char* path, char* out, int32_t outSize) const {
  if (refused(path)) return false;
  std::string_view text(path);
  size_t separator = lastSeparator(text);
  if (separator == std::string_view::npos) return false;
  // A root keeps its separator, since without it the path would mean something else: "/file" gives
  // "/" and "C:/file" gives "C:/", but "/a/b" gives "/a".
  bool keepSeparator = separator == 0 || (separator == 2 && text[1] == ':');
  return copyOut(text.substr(0, keepSeparator ? separator + 1 : separator), out, outSize);
}

bool FileAccess::fileNameOf(const char* path, char* out, int32_t outSize) const {
  if (refused(path)) return false;
  std::string_view text(path);
  size_t separator = lastSeparator(text);
  return copyOut(separator == std::string_view::npos ? text : text.substr(separator + 1), out,
                 outSize);
}

void FileAccess::stripExtension(char* name) const {
  if (!name) return;
  size_t dot = extensionDot(name);
  if (dot != std::string_view::npos) name[dot] = '\0';
}

// The result points into `name` and lives only as long as that text. Both a missing extension and
// a trailing dot give "".
const char* FileAccess::extensionOf(const char* name) const {
  if (!name) return "";
  size_t dot = extensionDot(name);
  return dot == std::string_view::npos ? "" : name + dot + 1;
}

bool FileAccess::baseNameOf(const char* path, char* out, int32_t outSize) const {
  char name[kPathSize];
  if (!fileNameOf(path, name, kPathSize)) return false;
  stripExtension(name);
  return copyOut(name, out, outSize);
}

const char* FileAccess::join(const char* directory, const char* name) {
  if (refused(directory) || refused(name)) return nullptr;
  std::string path = joined(directory, name);
  if (path.size() >= static_cast<size_t>(kJoinLimit)) return nullptr;
  return toResult(path);
}

// The extension is given without its dot: "song.old" with "wav" becomes "song.wav" inside
// `directory`. The folder part of `path` is not used.
const char* FileAccess::withExtension(const char* path, const char* directory,
                                      const char* extension) {
  char base[kPathSize];
  if (refused(directory) || refused(extension) || !baseNameOf(path, base, kPathSize))
    return nullptr;
  std::string result = joined(directory, base) + "." + extension;
  if (result.size() >= static_cast<size_t>(kRefusedLength)) return nullptr;
  return toResult(result);
}

bool FileAccess::normalize(char* path) const {
  if (refused(path)) return false;
  std::string_view text(path);
  // Starting at 2 leaves a double separator at the front, or the colon of a drive as in "C:", as
  // it stands.
  for (size_t i = 2; i < text.size(); ++i)
    if (isSeparator(text, path[i])) path[i] = kSeparator;
  return true;
}

const char* FileAccess::absolute(const char* path) {
  if (refused(path)) return nullptr;
  // Only a bare name is joined to the current directory; a path with any separator is copied as it
  // is.
  if (hasSeparator(path)) return toResult(path);
  char current[kPathSize];
  if (!currentDirectory(current, kPathSize)) return nullptr;
  return join(current, path);
}

const char* FileAccess::pluginDirectory() {
  std::string directory = platform::LibraryPath::directory();
  if (directory.empty() || directory.size() >= static_cast<size_t>(kRefusedLength)) return nullptr;
  return toResult(directory);
}

bool FileAccess::currentDirectory(char* out, int32_t outSize) const {
  std::string current;
  return platform::FileSystem::currentDirectory(current) && copyOut(current, out, outSize);
}

bool FileAccess::setCurrentDirectory(const char* path) const {
  char normalized[kPathSize];
  // Works on a copy, since normalize changes its argument in place and `path` belongs to the
  // caller.
  if (!copyOut(path ? path : "", normalized, kPathSize) || !normalize(normalized)) return false;
  return platform::FileSystem::setCurrentDirectory(normalized);
}

bool FileAccess::createDirectory(const char* path) const {
  return !refused(path) && platform::FileSystem::createDirectory(path);
}

// --- Directories.

std::vector<std::string> FileAccess::listFiles(const char* directory,
                                               const Extensions& extensions) const {
  return listing(directory, FileSystem::EntryKind::File, extensions);
}

std::vector<std::string> FileAccess::listDirectories(const char* directory) const {
  return listing(directory, FileSystem::EntryKind::Directory, {});
}

// `n` counts from 0 in the unsorted order of the listing, so it does not follow name order. Each
// call reads the folder anew, and `extensions` has no effect on directories.
bool FileAccess::nthEntry(const char* directory, int32_t n, bool directories,
                          const Extensions& extensions, char* out, int32_t outSize) const {
  std::vector<std::string> names =
      directories ? listDirectories(directory) : listFiles(directory, extensions);
  if (n < 0 || static_cast<size_t>(n) >= names.size() || !copyOut(names[n], out, outSize)) {
    emptyOut(out, outSize);
    return false;
  }
  return true;
}

// Compares bytes as unsigned, so those above 127 sort after ASCII, and a name sorts before a
// longer one that begins with it: "Kick" comes before "kick2". Names differing only in ASCII case
// compare equal, and the stable sort keeps their listed order.
int FileAccess::compareNames(const std::string& a, const std::string& b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char left = static_cast<unsigned char>(lowerAscii(a[i]));
    unsigned char right = static_cast<unsigned char>(lowerAscii(b[i]));
    if (left != right) return left < right ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

void FileAccess::sortNames(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return compareNames(a, b) < 0;
  });
}

bool FileAccess::firstFile(const char* directory, const Extensions& extensions, char* out,
                           int32_t outSize) const {
  std::vector<std::string> names = listFiles(directory, extensions);
  sortNames(names);
  std::string path = names.empty() ? std::string() : joined(directory, names.front());
  // open() refuses a path of this length, so none is handed out.
  if (path.empty() || path.size() >= static_cast<size_t>(kRefusedLength) ||
      !copyOut(path, out, outSize)) {
    emptyOut(out, outSize);
    return false;
  }
  return true;
}

// `out` is emptied before `path` is read, so the two must not be the same buffer. With a, b and d
// in the folder, b has d as next and a as previous. There is no wrapping round: a has no previous
// file, which gives false and an empty `out`.
bool FileAccess::neighbourFile(const char* path, bool next, const Extensions& extensions, char* out,
                               int32_t outSize) const {
  char directory[kPathSize];
  char name[kPathSize];
  emptyOut(out, outSize);
  if (!directoryOf(path, directory, kPathSize) || !fileNameOf(path, name, kPathSize)) return false;
  std::vector<std::string> names = listFiles(directory, extensions);
  sortNames(names);
  // Next: the first name after the file's. Previous: the last name before it, found when the
  // walk reaches the first name that is not before it.
  const std::string* found = nullptr;
  const std::string* before = nullptr;
  for (const std::string& candidate : names) {
    int order = compareNames(candidate, name);
    if (next) {
      if (order > 0) {
        found = &candidate;
        break;
      }
    } else if (order < 0) {
      before = &candidate;
    } else {
      found = before;
      break;
    }
  }
  if (!found) return false;
  std::string result = joined(directory, *found);
  if (result.size() >= static_cast<size_t>(kRefusedLength)) return false;
  return copyOut(result, out, outSize);
}
