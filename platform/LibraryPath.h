#pragma once
// Where the code runs from: the shared library that contains this code (Orbex.so inside a
// host), or the program itself when the code is linked into an executable (tests, tools).

#include <string>

namespace platform {

class LibraryPath {
 public:
  // Full, resolved path of the file; empty when the system cannot tell.
  static std::string path();
  // The folder of that file, without a trailing '/' ("/" for the root); empty when unknown.
  static std::string directory();
};

}  // namespace platform
