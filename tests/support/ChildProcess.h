#pragma once
// Runs a program of the build (orbex-render, the preset compiler) as a child process with an
// argument vector, never through a shell, and collects what it prints.

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs program with the arguments and waits for it.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace testsupport
