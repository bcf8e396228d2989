// Windows: CreateProcess with the arguments quoted as the C runtime splits them again, standard
// output and error on pipes that two threads drain (so neither fills up and stalls the child).
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "support/ChildProcess.h"

namespace testsupport {
namespace {

// One argument as CommandLineToArgvW and the C runtime read it back: quoted, with the
// backslashes before a quote doubled.
std::string quoted(const std::string& argument) {
  std::string text = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, '\\');
  return text + "\"";
}

void drain(HANDLE pipe, std::string& sink) {
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) sink.append(buffer, read);
  CloseHandle(pipe);
}

}  // namespace

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &inheritable, 0) ||
      !CreatePipe(&errRead, &errWrite, &inheritable, 0))
    throw std::runtime_error("CreatePipe");
  // Only the children's ends are inherited.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

  std::string commandLine = quoted(program);
  for (const std::string& argument : arguments) commandLine += " " + quoted(argument);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION child{};
  const bool started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &child);
  CloseHandle(outWrite);
  CloseHandle(errWrite);

  ProcessResult result;
  std::thread errors(drain, errRead, std::ref(result.err));
  drain(outRead, result.out);
  errors.join();
  if (!started) return result;
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  if (GetExitCodeProcess(child.hProcess, &status)) result.status = static_cast<int>(status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  return result;
}

}  // namespace testsupport
