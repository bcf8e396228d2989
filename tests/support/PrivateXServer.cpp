/*
 * Starts Xvfb, learns its display number through a pipe and points DISPLAY at it until stop. A
 * positive pid_ marks a child that still has to be stopped and reaped, and a non-empty display_
 * marks that DISPLAY was changed, so stop can also clean up after a start that failed halfway.
 */
#include "support/PrivateXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {
constexpr int kStartTimeoutMilliseconds = 10000;
}  // namespace

std::string findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty PATH entry means the current folder.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    struct stat info {};
    // Folders usually carry execute permission as well, so access alone would accept a folder of
    // that name.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

bool PrivateXServer::start(std::string& error) {
  const std::string server = findOnPath("Xvfb");
  if (server.empty()) {
    error = "Xvfb is not installed";
    return false;
  }
  int report[2];
  if (pipe(report) != 0) {
    error = "no pipe for Xvfb's display number";
    return false;
  }
  // The child inherits the write end under the same descriptor number, so the number can be passed
  // as text.
  const std::string reportFd = std::to_string(report[1]);
  std::vector<std::string> arguments = {server,         "-displayfd", reportFd, "-screen", "0",
                                        "1280x1024x24", "-nolisten",  "tcp",    "-noreset"};
  std::vector<char*> argv;
  // argv points into these strings, so the vector must stay unchanged until the spawn is done.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, report[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid_, server.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy closed, an Xvfb that exits early shows as end of file instead of using
  // up the whole timeout.
  close(report[1]);
  if (spawned != 0) {
    close(report[0]);
    // Keeps running() false and stop from signalling a process that was never started.
    pid_ = -1;
    error = "Xvfb did not start";
    return false;
  }

  // Xvfb writes the display number and a newline once it accepts connections.
  std::string number;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMilliseconds);
  // The number may arrive in pieces, so reading goes on until the newline. Polling in 100 ms
  // slices lets the deadline be checked.
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd ready = {report[0], POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t got = read(report[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<size_t>(got));
  }
  close(report[0]);
  if (number.find('\n') == std::string::npos) {
    // display_ is still empty here, so this ends and reaps the child without touching DISPLAY.
    stop();
    error = "Xvfb did not report a display";
    return false;
  }
  // A report of "99" and a newline becomes ":99".
  display_ = ":" + number.substr(0, number.find('\n'));
  if (const char* previous = std::getenv("DISPLAY")) {
    hadDisplay_ = true;
    previousDisplay_ = previous;
  }
  setenv("DISPLAY", display_.c_str(), 1);
  return true;
}

void PrivateXServer::stop() {
  // Makes a second call harmless, as when the destructor follows an explicit stop.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  if (display_.empty()) return;
  if (hadDisplay_)
    setenv("DISPLAY", previousDisplay_.c_str(), 1);
  else
    unsetenv("DISPLAY");
  display_.clear();
}

}  // namespace testsupport
