#pragma once
// Starting helper programs (the dialog tools) without a shell: the program gets exactly the
// argument vector given, so no text of ours or of the user's can turn into a command.

#include <string>
#include <vector>

namespace platform {

class Subprocess {
 public:
  // Full path of the executable `program` found in $PATH; empty when there is none.
  static std::string findInPath(const std::string& program);

  // Runs arguments[0] (a full path) with the given argument vector and waits for it. Its input
  // is /dev/null, its errors are discarded and no other descriptor of ours reaches it; its output
  // goes to `output` when given, else it is discarded. Returns the exit status 0..255, or -1 when
  // it could not be started or did not exit by itself. Blocks the calling thread: never the audio
  // thread.
  static int run(const std::vector<std::string>& arguments, std::string* output);
};

}  // namespace platform
