#pragma once
// A stand-in for the desktop's dialog programs: a small script installed as "zenity" or
// "kdialog" in a folder that becomes the whole $PATH, with a display variable set. It records
// the argument vector it was given (zero-separated), prints a prepared answer and exits with a
// prepared status.

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ScratchFolder.h"

namespace testing_support {

class FakeDialogTool {
 public:
  FakeDialogTool(const std::string& program, int exitStatus, const std::string& output = "")
      : bin_(scratch_ / "bin"),
        path_("PATH", bin_),
        display_("DISPLAY", std::string(":77")),
        wayland_("WAYLAND_DISPLAY", std::nullopt) {
    mkdir(bin_.c_str(), 0700);
    std::ofstream(scratch_ / "output", std::ios::binary) << output;
    std::string script = bin_ + "/" + program;
    std::ofstream(script) << "#!/bin/sh\n"
                          << "printf '%s\\0' \"$@\" > '" << argumentsFile() << "'\n"
                          << "/bin/cat '" << (scratch_ / "output") << "'\n"
                          << "exit " << exitStatus << "\n";
    chmod(script.c_str(), 0700);
  }

  std::string argumentsFile() const { return scratch_ / "arguments"; }
  bool wasRun() const { return std::ifstream(argumentsFile()).good(); }

  // The arguments after the program name, as received.
  std::vector<std::string> arguments() const {
    std::ifstream in(argumentsFile(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t zero; (zero = bytes.find('\0', start)) != std::string::npos; start = zero + 1)
      result.push_back(bytes.substr(start, zero - start));
    return result;
  }

 private:
  ScratchFolder scratch_;
  std::string bin_;
  ScopedEnvironment path_, display_, wayland_;
};

}  // namespace testing_support
