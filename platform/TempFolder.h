#pragma once
// The system's folder for temporary files: $TMPDIR when it names an existing folder by an
// absolute path, otherwise /tmp. Without a trailing '/' (except the root itself).

#include <string>

namespace platform {

class TempFolder {
 public:
  static std::string path();
};

}  // namespace platform
