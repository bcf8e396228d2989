// Files, folders and the module's own path on Windows: names match without regard to case as
// the file system does, both separators work, and replacing a file leaves no temporaries of
// writers that are gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/LibraryPath.h"
#include "platform/ScratchFolder.h"
#include "platform/TempFolder.h"
#include "platform/win32/NativePath.h"

namespace {

using platform::FileSystem;

// The shared scratch folder, with the files and the listing these cases look at.
class ScratchFolder : public testing_support::ScratchFolder {
 public:
  // Writes the file and returns its full path. The stream is a temporary that closes at the end of
  // its statement, so the content is on disk and the file no longer held open when the path is
  // returned. Binary mode keeps line ends as given.
  std::string file(const std::string& name, const std::string& content = "x") const {
    std::string full = *this / name;
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }
  // The names come in the order of the listing, which the cases do not rely on: they search the
  // list or count it.
  std::vector<std::string> names() const {
    std::vector<std::string> listed;
    FileSystem::listFolder(path(), [&](const std::string& name, FileSystem::EntryKind) {
      listed.push_back(name);
      return true;
    });
    return listed;
  }
};

TEST(Win32Files, NamesMatchWithoutRegardToCaseAndKeepTheirSpelling) {
  ScratchFolder folder;
  folder.file("Bass.FXP");
  ASSERT_TRUE(FileSystem::createDirectory(folder.path() + "\\Lead"));

  EXPECT_EQ(FileSystem::kindOf(folder.path() + "\\bass.fxp"), FileSystem::EntryKind::File);
  EXPECT_EQ(FileSystem::kindOf(folder.path() + "/BASS.fxp"), FileSystem::EntryKind::File);
  EXPECT_EQ(FileSystem::kindOf(folder.path() + "\\LEAD"), FileSystem::EntryKind::Directory);
  EXPECT_EQ(FileSystem::kindOf(folder.path() + "\\Pad"), FileSystem::EntryKind::Missing);
  // A missing folder on the way gives the same answer as a missing file, not an error of its own.
  EXPECT_EQ(FileSystem::kindOf(folder.path() + "\\Pad\\x.fxp"), FileSystem::EntryKind::Missing);

  std::vector<std::string> listed = folder.names();  // "." and ".." left out
  ASSERT_EQ(listed.size(), 2u);
  // The lookups above used other spellings, yet the listing gives the name as it was created.
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Bass.FXP"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Lead"), listed.end());

  std::string bytes;
  EXPECT_EQ(platform::AtomicFile::read(folder.path() + "\\BASS.FxP", 100, bytes),
            platform::AtomicFile::ReadResult::Read);
}

TEST(Win32Files, FoldersAreMadeWithEitherSeparatorAndListedWhenEmpty) {
  ScratchFolder folder;
  // None of the three levels exists yet, and the separators are mixed within one path.
  std::string nested = folder.path() + "/a\\b/c";
  ASSERT_TRUE(FileSystem::createDirectories(nested));
  EXPECT_TRUE(FileSystem::createDirectories(nested));  // already there
  EXPECT_EQ(FileSystem::kindOf(folder.path() + "\\a\\b\\c"), FileSystem::EntryKind::Directory);
  EXPECT_FALSE(FileSystem::createDirectory(nested));  // exists
  int entries = 0;
  // The count alone could not tell an empty folder from a failed listing, so the result is checked
  // as well; a missing folder gives false below.
  EXPECT_TRUE(FileSystem::listFolder(nested, [&](const std::string&, FileSystem::EntryKind) {
    ++entries;
    return true;
  }));
  EXPECT_EQ(entries, 0);
  EXPECT_FALSE(FileSystem::listFolder(folder.path() + "\\none", [](auto&, auto) { return true; }));

  // A file in the way of a level fails the whole path.
  folder.file("plain");
  EXPECT_FALSE(FileSystem::createDirectories(folder.path() + "\\plain\\sub"));
}

// Temporaries are named after the target, with ".tmp-", the writer's process id and a further
// part. Three are planted: one of a process that does not exist, one of this process, and one
// whose id is no number and so cannot be tied to any writer.
TEST(Win32Files, ReplacingAFileRemovesOnlyTheTemporariesOfWritersThatAreGone) {
  ScratchFolder folder;
  std::string target = folder.path() + "\\registry";
  // No process has an id this large; this process's own temporary is being written.
  std::string gone = folder.file("registry.tmp-4000000000-abcdef");
  std::string mine =
      folder.file("registry.tmp-" + std::to_string(GetCurrentProcessId()) + "-ghijkl");
  std::string foreign = folder.file("registry.tmp-notanumber");

  // The first call creates the target, the second replaces a file that is there.
  ASSERT_TRUE(platform::AtomicFile::replace(target, "first", 5));
  ASSERT_TRUE(platform::AtomicFile::replace(target, "second", 6));
  std::string bytes;
  ASSERT_EQ(platform::AtomicFile::read(target, 100, bytes), platform::AtomicFile::ReadResult::Read);
  EXPECT_EQ(bytes, "second");
  // The limit is in bytes: "second" has 6, more than 3, and is refused rather than cut short.
  EXPECT_EQ(platform::AtomicFile::read(target, 3, bytes),
            platform::AtomicFile::ReadResult::TooLarge);
  EXPECT_EQ(platform::AtomicFile::read(target + "x", 100, bytes),
            platform::AtomicFile::ReadResult::Missing);
  // A folder does exist, so reading it as a file is a failure and not a missing file.
  EXPECT_EQ(platform::AtomicFile::read(folder.path(), 100, bytes),
            platform::AtomicFile::ReadResult::Failed);

  // The count of 1 also shows that the two replacements had not removed the abandoned file
  // themselves; the cleaning is a call of its own.
  EXPECT_EQ(platform::AtomicFile::removeStaleTemporaries(target), 1);
  EXPECT_EQ(FileSystem::kindOf(gone), FileSystem::EntryKind::Missing);
  EXPECT_EQ(FileSystem::kindOf(mine), FileSystem::EntryKind::File);
  // Together with the target and this process's temporary, this makes the three names counted at
  // the end.
  EXPECT_EQ(FileSystem::kindOf(foreign), FileSystem::EntryKind::File);
  // The replacements themselves left nothing behind.
  EXPECT_EQ(folder.names().size(), 3u);
}

TEST(Win32Files, TheModulesFolderIsThatOfTheProgramItIsLinkedInto) {
  char program[MAX_PATH] = {};
  // A null module stands for the program that started the process.
  ASSERT_GT(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
  EXPECT_EQ(platform::LibraryPath::path(), program);
  std::string folder = program;
  folder.resize(folder.find_last_of('\\'));
  EXPECT_EQ(platform::LibraryPath::directory(), folder);
}

TEST(Win32Files, PathTextKeepsTheSeparatorOfARoot) {
  struct Case {
    const char* path;
    const char* folder;
    const char* trimmed;
  };
  const Case cases[] = {
      {"C:\\Orbex.dll", "C:\\", "C:\\Orbex.dll"},
      {"C:\\VST\\Orbex.dll", "C:\\VST", "C:\\VST\\Orbex.dll"},
      {"C:/VST/", "C:/VST", "C:/VST"},
      {"C:\\", "C:\\", "C:\\"},
      {"\\\\server\\share\\Orbex.dll", "\\\\server\\share\\", "\\\\server\\share\\Orbex.dll"},
      {"\\\\server\\share\\VST\\\\", "\\\\server\\share\\VST\\", "\\\\server\\share\\VST"},
      {"Orbex.dll", "", "Orbex.dll"},
      {"\\Orbex.dll", "\\", "\\Orbex.dll"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::NativePath::folderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(platform::NativePath::withoutTrailingSeparator(c.path), c.trimmed) << c.path;
  }
  std::string temp = platform::TempFolder::path();
  EXPECT_EQ(FileSystem::kindOf(temp), FileSystem::EntryKind::Directory);
  // Trimming changes nothing, so callers can append a separator and a name to the temp folder
  // without doubling the separator, unless it is a root.
  EXPECT_EQ(platform::NativePath::withoutTrailingSeparator(temp), temp);
}

}  // namespace
