/*
 * Reads whole regular files up to a size limit and replaces files by way of a temporary beside the
 * target. replace() fills and syncs the temporary, then renames it over the target, so whoever
 * opens the path gets the old contents or the new, not a mixture. The writer's process id is part
 * of the temporary's name, which lets removeStaleTemporaries() tell leftovers of ended processes
 * from files still being written.
 */
#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// write() may take fewer bytes than asked, so the loop moves on by what was taken until nothing is
// left.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// "registry" gives ".", "/registry" gives "/" and "/a/registry" gives "/a".
std::string folderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the rename itself durable; a failure here is not worth failing the write for.
void syncFolderOf(const std::string& path) {
  int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::string temporaryPrefix(const std::string& path) {
  return path + ".tmp-";
}

// The writer's process id in a temporary's name after its prefix ("<pid>-XXXXXX"); 0 when the
// name is not of that form.
pid_t writerOf(const std::string& rest) {
  std::string::size_type dash = rest.find('-');
  // At most nine digits keep the id within a 32-bit pid_t. For "1234-AbC123" the dash is at 4 and
  // 11 - 4 - 1 = 6 characters follow, so the result is 1234.
  if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() - dash - 1 != 6) return 0;
  pid_t pid = 0;
  for (std::string::size_type i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

bool processExists(pid_t pid) {
  // Signal 0 delivers nothing and only checks that the process is there.
  return ::kill(pid, 0) == 0 || errno != ESRCH;  // EPERM: it exists, under another user
}

}  // namespace

int AtomicFile::removeStaleTemporaries(const std::string& path) {
  std::string prefix = temporaryPrefix(nameOf(path));
  DIR* listing = ::opendir(folderOf(path).c_str());
  if (!listing) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    pid_t writer = writerOf(name.substr(prefix.size()));
    // The test for 0 must come first, since kill() takes 0 as the caller's own process group. This
    // process's own temporaries are kept too, as another thread may be writing one.
    if (writer <= 0 || processExists(writer)) continue;
    if (::unlinkat(::dirfd(listing), name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

AtomicFile::ReadResult AtomicFile::read(const std::string& path, size_t maxBytes,
                                        std::string& bytes) {
  // O_NONBLOCK so that a FIFO planted under the name cannot hang the caller.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return ReadResult::Failed;
  }
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    ::close(fd);
    return ReadResult::TooLarge;
  }
  std::string content;
  content.reserve(static_cast<size_t>(info.st_size));
  char chunk[8192];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return ReadResult::Failed;
    }
    if (got == 0) break;
    if (content.size() + static_cast<size_t>(got) > maxBytes) {  // grew while we read
      ::close(fd);
      return ReadResult::TooLarge;
    }
    content.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  // The caller's bytes change only here, once the whole file has been read.
  bytes.swap(content);
  return ReadResult::Read;
}

bool AtomicFile::replace(const std::string& path, const void* data, size_t size, unsigned mode) {
  std::string pattern = temporaryPrefix(path) + std::to_string(::getpid()) + "-XXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The data is synced before the rename; otherwise a crash could leave the final name on a file
  // whose contents never reached the disk.
  bool good = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 &&
              writeAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
  // close() stands first so that it runs even when an earlier step failed.
  good = ::close(fd) == 0 && good;
  if (good) good = ::rename(temporary.data(), path.c_str()) == 0;
  if (!good) {
    ::unlink(temporary.data());
    return false;
  }
  syncFolderOf(path);
  return true;
}

}  // namespace platform
