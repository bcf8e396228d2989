/*
 * Checks that the library reports the file of the program it is linked into, and that the temp
 * folder follows TMPDIR only when that names an existing absolute folder. The expected program
 * path comes from /proc/self/exe; the TMPDIR values are set one at a time from a table.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/LibraryPath.h"
#include "platform/ScratchFolder.h"
#include "platform/TempFolder.h"

namespace {

using platform::LibraryPath;
using platform::TempFolder;
using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;

TEST(LibraryPath, LinkedIntoAProgramItIsThatProgramsFile) {
  char program[PATH_MAX] = {};
  // readlink writes no terminating zero. The array starts zeroed and its last byte is held back,
  // so the text ends in any case.
  ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
  EXPECT_EQ(LibraryPath::path(), program);
  std::string folder = program;
  folder.resize(folder.rfind('/'));
  EXPECT_EQ(LibraryPath::directory(), folder);
  // Independent of the current directory.
  char current[PATH_MAX];
  ASSERT_TRUE(getcwd(current, sizeof current));
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(LibraryPath::path(), program);
  // The current directory belongs to the whole process, so it is put back for the cases that
  // follow.
  ASSERT_EQ(chdir(current), 0);
}

TEST(TempFolder, UsesAnExistingAbsoluteTmpdirOtherwiseTmp) {
  ScratchFolder scratch;
  struct Case {
    std::optional<std::string> tmpdir;
    std::string expected;
  } cases[] = {
      {scratch.path(), scratch.path()},
      {scratch.path() + "//", scratch.path()},
      {std::nullopt, "/tmp"},
      {std::string(), "/tmp"},
      {std::string("relative/tmp"), "/tmp"},
      {scratch / "missing", "/tmp"},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so each row is tested with its own value; nullopt stands for
    // an unset variable.
    ScopedEnvironment tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(TempFolder::path(), c.expected) << c.tmpdir.value_or("(unset)");
  }
}

}  // namespace
