/*
 * Finds programs in PATH and runs one to its end without a shell, collecting its standard output
 * if asked. run() gives the child its own standard descriptors and signal settings, reads the pipe
 * until it ends and then waits for the exit status, so the caller is blocked throughout. A result
 * of -1 means that there is no exit code to report.
 */
#include "platform/posix/Subprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

extern char** environ;

namespace platform {

std::string Subprocess::findInPath(const std::string& program) {
  const char* searchPath = std::getenv("PATH");
  if (!searchPath || program.empty() || program.find('/') != std::string::npos)
    return std::string();
  std::string folders = searchPath;
  size_t start = 0;
  // For "/usr/bin:/bin" (13 characters) start goes from 0 to 9 to 14, which ends the loop.
  while (start <= folders.size()) {
    size_t colon = folders.find(':', start);
    if (colon == std::string::npos) colon = folders.size();
    std::string folder = folders.substr(start, colon - start);
    start = colon + 1;
    // An empty or relative entry would search the current directory: not for us.
    if (folder.empty() || folder[0] != '/') continue;
    std::string candidate = folder + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

int Subprocess::run(const std::vector<std::string>& arguments, std::string* output) {
  if (arguments.empty() || arguments[0].empty()) return -1;
  std::vector<char*> argv;
  // The pointers refer to the caller's strings, and the list must end in a null pointer.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int pipeEnds[2] = {-1, -1};
  // Close-on-exec keeps both ends out of other programs started meanwhile; a stray copy of the
  // write end would hold off the end of the output. The child's copy at descriptor 1 does not
  // carry the flag.
  if (output && ::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output)
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // the host's descriptors stay its own
#endif

  // The host may block or catch signals on its threads; the helper starts with defaults.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  // The actions of SIGKILL and SIGSTOP cannot be changed, so they are left out of the set.
  sigdelset(&signals, SIGKILL);
  sigdelset(&signals, SIGSTOP);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t child = -1;
  int spawned = ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // While this process holds the write end open, the read loop below cannot reach end of file.
  if (output) ::close(pipeEnds[1]);
  if (spawned != 0) {
    if (output) ::close(pipeEnds[0]);
    return -1;
  }

  // The pipe is emptied before waitpid(): a child that fills it would block in its write and never
  // exit.
  if (output) {
    output->clear();
    char chunk[4096];
    for (;;) {
      ssize_t got = ::read(pipeEnds[0], chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      output->append(chunk, static_cast<size_t>(got));
    }
    ::close(pipeEnds[0]);
  }

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;  // e.g. the host ignores SIGCHLD: no status to be had
  }
  // An exit with code 3 returns 3; death by a signal returns -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform
