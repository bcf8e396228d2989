/*
 * Loads a regular file up to a size limit and swaps new content in by renaming. In replace the
 * order of steps carries the guarantee: the data is written and synced under a temporary name,
 * closed, renamed over the target, and last the folder is synced. A failure up to the rename
 * removes the temporary and leaves the target as it was. Reads and writes interrupted by a signal
 * are repeated.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// write may accept fewer bytes than asked, so the loop goes on from where it stopped.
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

// Makes the rename itself durable; a failure here is not worth failing the write for.
void syncFolderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  // "a.set" gives ".", "/a.set" gives "/" and "/x/a.set" gives "/x".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

AtomicFile::ReadResult AtomicFile::read(const std::string& path, size_t maxBytes,
                                        std::string& bytes) {
  // O_NONBLOCK so that a FIFO planted under the name cannot hang the caller.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist either.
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
  // The caller's string changes only here, after a complete read.
  bytes.swap(content);
  return ReadResult::Read;
}

bool AtomicFile::replace(const std::string& path, const void* data, size_t size, unsigned mode) {
  std::vector<char> temporary(path.begin(), path.end());
  const char suffix[] = ".XXXXXX";
  temporary.insert(temporary.end(), suffix, suffix + sizeof suffix);  // with the terminating 0
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The mode is set through the descriptor, since mkostemp creates the file as 0600, and before
  // the rename makes the file visible under its real name.
  bool good = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 &&
              writeAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
  // close stands first so that it runs even when an earlier step failed.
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
