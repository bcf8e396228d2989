/*
 * Two paths match when device and inode numbers agree, so hard links, symbolic links and different
 * spellings of one path are recognized.
 */
#include "host/render/FileIdentity.h"

#include <sys/stat.h>

FileMatch matchExistingFiles(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
    return FileMatch::kNotBothThere;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino ? FileMatch::kSame
                                                                        : FileMatch::kDifferent;
}
