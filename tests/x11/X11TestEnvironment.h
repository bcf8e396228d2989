#pragma once
// The test program's private X server, started once for all tests and stopped at the end.
// Tests that need a display call requireDisplay() first: it skips them, with the reason, only
// when Xvfb cannot be found; a server that is installed but does not start fails them.

#include <gtest/gtest.h>

#include <string>

namespace x11test {

// Empty when the server runs; otherwise why not (prefixed "skip: " when Xvfb is missing).
const std::string& displayProblem();

}  // namespace x11test

#define X11TEST_REQUIRE_DISPLAY()                                           \
  do {                                                                      \
    const std::string& problem = x11test::displayProblem();                 \
    if (problem.rfind("skip: ", 0) == 0) GTEST_SKIP() << problem.substr(6); \
    ASSERT_TRUE(problem.empty()) << problem;                                \
  } while (false)
