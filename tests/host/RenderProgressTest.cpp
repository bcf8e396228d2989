// orbex-render on a terminal: standard error is a pseudo-terminal here, so the progress bar is
// drawn, climbs to 100 % and ends its line; the summary stays alone on standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "HostTestSupport.h"

namespace {

struct TerminalRun {
  int status = -1;
  std::string terminal;  // what the program wrote to standard error
  std::string out;
};

TerminalRun runOnTerminal(const std::vector<std::string>& arguments) {
  TerminalRun result;
  const std::string outPath = hosttest::scratchFolder() + "/progress-stdout.txt";
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child < 0) return result;
  if (child == 0) {
    // The terminal stays on standard error only; standard output goes to a file.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(120);
    std::vector<char*> argv;
    const std::string program = hosttest::renderPath();
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(121);
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      result.terminal.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program has closed its side
    }
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  FILE* out = fopen(outPath.c_str(), "r");
  if (out) {
    while (fgets(buffer, sizeof buffer, out)) result.out += buffer;
    fclose(out);
  }
  return result;
}

TEST(RenderProgress, OnATerminalTheBarClimbsToItsEndAndEndsItsLine) {
  hosttest::MidiBuilder song(0, 1, 480);
  song.track().event(0, {0x90, 60, 100}).event(1920, {0x80, 60, 0}).endOfTrack();
  const std::string midi = hosttest::scratchFolder() + "/progress.mid";
  hosttest::writeFile(midi, song.bytes());

  const TerminalRun run =
      runOnTerminal({"--plugin", hosttest::testSynthPath(), "--rate", "22050", "--block", "64",
                     midi, hosttest::scratchFolder() + "/progress.wav"});
  ASSERT_EQ(run.status, 0) << run.terminal;
  EXPECT_NE(run.terminal.find("\r["), std::string::npos) << run.terminal;
  const size_t full = run.terminal.find("] 100%");
  ASSERT_NE(full, std::string::npos) << run.terminal;
  EXPECT_LT(run.terminal.find("%"), full) << "earlier percentages come first";
  // The terminal turns the program's final newline into CR LF.
  EXPECT_EQ(run.terminal.substr(run.terminal.size() - 2), "\r\n");
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
  EXPECT_NE(run.out.find("realtime"), std::string::npos) << run.out;
}

}  // namespace
