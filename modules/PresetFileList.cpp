/*
 * Lists one folder's banks or programs, sorted by shown name, and maps between paths and list
 * indices. init sets the name length and extensions, and readDirectory or find then fills the
 * list. find replaces the current listing with the folder its path points into, so the index it
 * returns belongs to that new listing, as do later name and fullPath calls. Each entry pairs a
 * shown name, used for sorting and searching, with the disk name used to build paths.
 */
#include "modules/PresetFileList.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kFault = "fault";
constexpr const char* kSkippedFolder = "z patterns arp";
constexpr size_t kMaxPathLength = kMaxTextLength;
// The separator full paths are written with: the system's own. (This layer sees no platform
// service, so it names the two systems itself.)
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Bytes are cast to unsigned char because tolower is undefined for negative values, which
// non-ASCII characters can give where char is signed.
bool equalNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool lessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool isSeparator(char c) {
  return c == '/' || c == '\\' || c == ':';
}

// Directory part (without its last separator) and final component of a path.
void splitPath(const std::string& path, std::string& directory, std::string& last) {
  size_t end = path.size();
  while (end > 1 && isSeparator(path[end - 1])) --end;  // "a/b/" names the folder b
  const std::string trimmed = path.substr(0, end);
  size_t separator = trimmed.find_last_of("/\\:");
  if (separator == std::string::npos) {
    directory.clear();
    last = trimmed;
    return;
  }
  last = trimmed.substr(separator + 1);
  // A separator in first place is kept: "/Bass.fxp" gives the directory "/", since an empty one
  // would be read as the current folder.
  directory = separator == 0 ? trimmed.substr(0, 1) : trimmed.substr(0, separator);
}

// Cuts at the last dot only, so "Pad.v2.fxp" becomes "Pad.v2".
std::string stem(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

}  // namespace

void PresetFileList::init(int32_t nameLength, const char* defaultName,
                          std::vector<std::string> extensions) {
  nameLength_ = std::max(nameLength, 1);
  defaultName_ = defaultName ? defaultName : "";
  if (extensions.size() > 3) extensions.resize(3);
  extensions_ = std::move(extensions);
  clear();
  initialized_ = true;
}

// directory_ keeps its text, but fullPath answers "fault" until a folder is read again.
void PresetFileList::clear() {
  entries_.clear();
  directoryRead_ = false;
}

bool PresetFileList::matches(const std::string& fileName, bool isDirectory, bool folders,
                             std::string& shown) const {
  // Case and extension are ignored here, so "Z Patterns Arp.fxp" is left out as well as the folder
  // of that name.
  if (equalNoCase(stem(fileName), kSkippedFolder) || equalNoCase(fileName, kSkippedFolder))
    return false;
  if (folders) {
    // Folder names are shown whole, because a dot in "Vol.1" does not start an extension.
    shown = fileName;
    return isDirectory;
  }
  if (isDirectory) return false;
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string extension = fileName.substr(dot + 1);
  for (const std::string& wanted : extensions_)
    if (equalNoCase(extension, wanted)) {
      shown = fileName.substr(0, dot);
      return true;
    }
  return false;
}

void PresetFileList::readDirectory(const char* directory, bool folders) {
  clear();
  if (!directory) return;
  directory_.assign(directory, strnlen(directory, kMaxPathLength));
  std::error_code error;
  std::filesystem::directory_iterator it(directory_.empty() ? "." : directory_, error);
  if (error) return;
  // Set only after the folder has opened, so an empty folder counts as read while a missing one
  // does not.
  directoryRead_ = true;
  for (const auto& item : it) {
    // The limit applies before sorting, so in a larger folder the system's listing order decides
    // which 128 entries are kept.
    if (static_cast<int32_t>(entries_.size()) >= kCapacity) break;
    std::error_code typeError;
    // If the type cannot be determined the result is false, and the item is treated as a file
    // instead of ending the listing.
    const bool isDirectory = item.is_directory(typeError);
    const std::string fileName = item.path().filename().string();
    std::string shown;
    if (!matches(fileName, isDirectory, folders, shown)) continue;
    // Only the shown name is shortened. The disk name stays whole so that fullPath still reaches
    // the file.
    if (static_cast<int32_t>(shown.size()) > nameLength_) shown.resize(nameLength_);
    entries_.push_back({shown, fileName});
  }
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return lessNoCase(a.shown, b.shown); });
}

int32_t PresetFileList::find(const char* path, bool folders) {
  if (!path) return kNotFoundNoPath;
  if (!initialized_) return kNotInitialized;
  if (!*path) return kEmptyPath;
  std::string directory, last;
  splitPath(std::string(path, strnlen(path, kMaxPathLength)), directory, last);
  std::string wanted = last;
  // A bank is found from the path of a program inside it. "Banks/Lead/Bass.fxp" first splits into
  // "Banks/Lead" and "Bass.fxp", then into "Banks" and "Lead", so "Banks" is listed and "Lead"
  // looked up.
  if (folders) {
    std::string parent;
    splitPath(directory, parent, wanted);
    directory = parent;
  } else {
    // Entries are listed without extension, so the wanted name must lose its own before comparing.
    wanted = stem(last);
  }
  readDirectory(directory.c_str(), folders);
  int32_t found = kNotFound;
  for (int32_t i = 0; i < count(); ++i)
    if (equalNoCase(entries_[i].shown, wanted)) found = i;  // with equal names the last wins
  return found;
}

// The pointer refers to the entry's own string and lasts only until the list is cleared or read
// again.
const char* PresetFileList::name(int32_t index) const {
  if (index < 0 || index >= kCapacity) return "";
  if (!initialized_) return kFault;
  return index < count() ? entries_[index].shown.c_str() : defaultName_.c_str();
}

const char* PresetFileList::fullPath(int32_t index) {
  if (index < 0 || index >= kCapacity) return "";
  if (!directoryRead_ || index >= count()) return kFault;
  std::string directory = directory_;
  // A root folder keeps its one separator instead of doubling it.
  if (directory.size() > 1 && isSeparator(directory.back())) directory.pop_back();
  // The root is handled apart because adding a separator to "/" would give "//Bass.FXP".
  pathBuffer_ = directory == "/" ? "/" + entries_[index].fileName
                                 : directory + kPathSeparator + entries_[index].fileName;
  // The result lives in a shared buffer that the next successful call overwrites, so copy it to
  // keep two paths at once.
  return pathBuffer_.c_str();
}
