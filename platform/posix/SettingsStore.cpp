#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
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
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return found->pw_dir;
  return std::string();
}

// Prints one line on standard error, once per process (a forked child is a process of its own):
// these faults repeat with every call while they last, and a host's terminal should not fill
// with them. `reportedBy` holds the process that printed it.
void reportOnce(std::atomic<pid_t>& reportedBy, const std::string& text) {
  const pid_t self = ::getpid();
  if (reportedBy.exchange(self) == self) return;
  std::fprintf(stderr, "orbex: %s\n", text.c_str());
  std::fflush(stderr);
}

std::atomic<pid_t> lockTimeoutReportedBy{0};
std::atomic<pid_t> damageReportedBy{0};

// Holds an exclusive flock on the lock file for its lifetime. Waits at most kWaitMilliseconds
// for another holder, which may be a process that hangs: closing a plug-in must not hang with it.
// The wait polls (flock has no timed form), in short steps so that a writer between two writes
// of another one still finds the lock free. The wait uses the system clock, never a clock a
// test has installed.
class WriteLock {
 public:
  static constexpr uint32_t kWaitMilliseconds = 2000;
  static constexpr uint32_t kPollMilliseconds = 1;

  explicit WriteLock(const std::string& path) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const uint32_t started = Clock::systemMilliseconds();
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
      if (errno == EINTR) continue;
      bool busy = errno == EWOULDBLOCK;
      if (busy && Clock::systemMilliseconds() - started < kWaitMilliseconds) {
        Clock::systemSleep(kPollMilliseconds);
        continue;
      }
      timedOut = busy;
      ::close(fd);
      fd = -1;
      return;
    }
  }
  ~WriteLock() {
    if (fd >= 0) ::close(fd);  // closing releases the lock
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool held() const { return fd >= 0; }
  bool gaveUp() const { return timedOut; }

 private:
  int fd = -1;
  bool timedOut = false;
};

void reportDamage(const std::string& path) {
  reportOnce(damageReportedBy, "the settings file " + path +
                                   " is damaged, so its values are not used; the next saved "
                                   "setting moves it to " +
                                   SettingsStore::kDamagedFileName + " beside it");
}

}  // namespace

SettingsStore::SettingsStore(std::string folder) : fixedFolder(std::move(folder)) {}

std::string SettingsStore::folder() const {
  if (!fixedFolder.empty()) return fixedFolder;
  std::string chosen = environment("ORBEX_CONFIG_HOME");
  if (!chosen.empty()) return chosen;
  // The base-directory convention ignores relative values.
  std::string configHome = environment("XDG_CONFIG_HOME");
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
  contents.clear();
  std::string path = filePath();
  if (path.empty()) return false;
  std::string bytes;
  switch (AtomicFile::read(path, kMaxFileBytes, bytes)) {
    case AtomicFile::ReadResult::Read:
      if (contents.parse(bytes)) return true;
      break;
    case AtomicFile::ReadResult::TooLarge:
      break;
    case AtomicFile::ReadResult::Missing:  // the first start
    case AtomicFile::ReadResult::Failed:   // not ours to judge
      return false;
  }
  reportDamage(path);
  return false;
}

bool SettingsStore::readString(std::string_view name, std::string& text) const {
  SettingsFile contents;
  if (!readAll(contents)) return false;
  const SettingsValue* value = contents.find(name);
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
  std::string lockPath = base + "/" + kLockFileName;
  WriteLock lock(lockPath);
  if (!lock.held()) {
    if (lock.gaveUp())
      reportOnce(lockTimeoutReportedBy, "the settings lock " + lockPath +
                                            " is held by another program, so a setting was not "
                                            "saved (said once)");
    return false;
  }

  std::string path = base + "/" + kFileName;
  std::string bytes;
  SettingsFile contents;
  switch (AtomicFile::read(path, kMaxFileBytes, bytes)) {
    case AtomicFile::ReadResult::Missing:
      break;
    case AtomicFile::ReadResult::Read:
      if (contents.parse(bytes)) break;
      [[fallthrough]];
    case AtomicFile::ReadResult::TooLarge:
      // Damaged: keep it for inspection, out of the way of the fresh file.
      reportDamage(path);
      if (std::rename(path.c_str(), (base + "/" + kDamagedFileName).c_str()) != 0) return false;
      break;
    case AtomicFile::ReadResult::Failed:
      // Unreadable but maybe intact (permissions, a folder in its place): do not overwrite it.
      return false;
  }
  if (!change(contents)) return false;
  AtomicFile::removeStaleTemporaries(path);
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
