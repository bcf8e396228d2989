/*
 * Finds the settings folder from the environment and reads or writes single values in the one file
 * kept there. Reads go through readAll(), which loads and parses the whole file again on each
 * call. Writes go through update(), which takes the lock, reads the file, changes the parsed copy
 * and replaces the file from it. The lock has to come before that read, or two writers could start
 * from the same old contents and the later one would drop the other's value.
 */
#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

namespace platform {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string homeFolder() {
  std::string home = environment("HOME");
  if (!home.empty() && home[0] == '/') return home;
  // The strings of the entry lie in this buffer, so pw_dir is copied into the returned string
  // before the buffer goes. An entry too large for it makes the call fail, which ends as an empty
  // result.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return found->pw_dir;
  return std::string();
}

// Holds an exclusive flock on the lock file for its lifetime.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    // O_CLOEXEC matters for the lock: a program started meanwhile would otherwise inherit the
    // descriptor and keep the flock after this object has closed its own.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // A signal can interrupt the wait, so EINTR tries again; any other error leaves fd at -1,
    // which held() reports.
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd);
        fd = -1;
        return;
      }
    }
  }
  ~WriteLock() {
    if (fd >= 0) ::close(fd);  // closing releases the lock
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool held() const { return fd >= 0; }

 private:
  int fd = -1;
};

}  // namespace

SettingsStore::SettingsStore(std::string folder) : fixedFolder(std::move(folder)) {}

std::string SettingsStore::folder() const {
  if (!fixedFolder.empty()) return fixedFolder;
  // This value is used as it stands, without "/quirtel" added.
  std::string chosen = environment("ORBEX_CONFIG_HOME");
  if (!chosen.empty()) return chosen;
  // The base-directory convention ignores relative values.
  std::string configHome = environment("XDG_CONFIG_HOME");
  // With XDG_CONFIG_HOME=/cfg the result is /cfg/quirtel; with "cfg" and HOME=/home/ann it is
  // /home/ann/.config/quirtel.
  if (configHome.empty() || configHome[0] != '/') {
    std::string home = homeFolder();
    if (home.empty()) return std::string();
    configHome = home + "/.config";
  }
  return configHome + "/quirtel";
}

std::string SettingsStore::filePath() const {
  std::string base = folder();
  return base.empty() ? base : base + "/" + kFileName;
}

bool SettingsStore::readAll(SettingsFile& contents) const {
  std::string path = filePath();
  std::string bytes;
  if (path.empty() ||
      AtomicFile::read(path, kMaxFileBytes, bytes) != AtomicFile::ReadResult::Read) {
    contents.clear();
    return false;
  }
  return contents.parse(bytes);
}

bool SettingsStore::readString(std::string_view name, std::string& text) const {
  SettingsFile contents;
  if (!readAll(contents)) return false;
  const SettingsValue* value = contents.find(name);
  // A value of the other type counts as missing, and the caller's text stays untouched.
  if (!value || value->type != SettingsValue::Type::String) return false;
  text = value->text;
  return true;
}

bool SettingsStore::readNumber(std::string_view name, int32_t& number) const {
  SettingsFile contents;
  if (!readAll(contents)) return false;
  const SettingsValue* value = contents.find(name);
  if (!value || value->type != SettingsValue::Type::Number) return false;
  number = value->number;
  return true;
}

template <typename Change>
bool SettingsStore::update(const Change& change) const {
  std::string base = folder();
  if (base.empty() || !FileSystem::createDirectories(base, 0700)) return false;
  WriteLock lock(base + "/" + kLockFileName);
  if (!lock.held()) return false;

  std::string path = base + "/" + kFileName;
  std::string bytes;
  SettingsFile contents;
  switch (AtomicFile::read(path, kMaxFileBytes, bytes)) {
    case AtomicFile::ReadResult::Missing:
      break;
    case AtomicFile::ReadResult::Read:
      // A failed parse() leaves no values, so after the move aside the change applies to empty
      // contents, as it does for a missing file.
      if (contents.parse(bytes)) break;
      [[fallthrough]];
    case AtomicFile::ReadResult::TooLarge:
      // Damaged: keep it for inspection, out of the way of the fresh file.
      if (std::rename(path.c_str(), (base + "/" + kDamagedFileName).c_str()) != 0) return false;
      break;
    case AtomicFile::ReadResult::Failed:
      // Unreadable but maybe intact (permissions, a folder in its place): do not overwrite it.
      return false;
  }
  if (!change(contents)) return false;
  std::string text = contents.serialize();
  return AtomicFile::replace(path, text.data(), text.size(), 0600);
}

bool SettingsStore::writeString(std::string_view name, std::string_view text) const {
  return update([&](SettingsFile& contents) { return contents.setString(name, text); });
}

bool SettingsStore::writeNumber(std::string_view name, int32_t number) const {
  return update([&](SettingsFile& contents) { return contents.setNumber(name, number); });
}

}  // namespace platform
