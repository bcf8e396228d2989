#include "platform/LibraryPath.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {
namespace {

// Any function of this library will do; this one exists to be looked up.
void anchor() {}

std::string resolved(const char* path) {
  char buffer[PATH_MAX];
  return ::realpath(path, buffer) ? std::string(buffer) : std::string();
}

std::string runningProgram() {
  char buffer[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace

std::string LibraryPath::path() {
  Dl_info info{};
  link_map* object = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&anchor), &info, reinterpret_cast<void**>(&object),
                RTLD_DL_LINKMAP) == 0)
    return std::string();
  // The main program's entry has no name of its own; its file is found through /proc.
  if (!object || !object->l_name || object->l_name[0] == '\0') return runningProgram();
  return resolved(object->l_name);
}

std::string LibraryPath::directory() {
  std::string file = path();
  std::string::size_type slash = file.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : file.substr(0, slash);
}

}  // namespace platform
