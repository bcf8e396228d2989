#pragma once
// An X server of the test's own: Xvfb on a free display number (it picks one and reports it
// through -displayfd), one 1280x1024 24-bit screen, no TCP. While it runs, DISPLAY names it in
// this process (and so in the children it starts, such as xdotool); the old value comes back
// when it stops.

#include <sys/types.h>

#include <string>

namespace testsupport {

// The full path of a program found on PATH, empty when there is none.
std::string findOnPath(const std::string& program);

class PrivateXServer {
 public:
  PrivateXServer() = default;
  ~PrivateXServer() { stop(); }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // False with a reason when Xvfb is missing or does not come up.
  bool start(std::string& error);
  void stop();
  bool running() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string previousDisplay_;
  bool hadDisplay_ = false;
};

}  // namespace testsupport
