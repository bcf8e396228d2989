#include "x11/X11TestEnvironment.h"

#include <X11/Xlib.h>

#include "support/PrivateXServer.h"

namespace x11test {

namespace {

class PrivateServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The editor's connection, the host's and the helper threads' are used from different
    // threads at once.
    XInitThreads();
    if (testsupport::findOnPath("Xvfb").empty()) {
      problem = "skip: Xvfb is not installed, so there is no display for the real-window tests";
      return;
    }
    std::string error;
    if (!server.start(error)) problem = error;
  }
  void TearDown() override { server.stop(); }

  testsupport::PrivateXServer server;
  std::string problem;
};

PrivateServerEnvironment* environment = static_cast<PrivateServerEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new PrivateServerEnvironment));

}  // namespace

const std::string& displayProblem() {
  return environment->problem;
}

}  // namespace x11test
