/*
 * Follows Linux's /proc/self/exe link to the running executable and cuts the path before its last
 * slash.
 */
#include "host/render/ProgramFolder.h"

#include <unistd.h>

std::string programFolder() {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return "";
  std::string path(buffer, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}
