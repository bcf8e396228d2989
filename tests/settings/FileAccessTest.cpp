/*
 * Checks FileAccess from plain path text up to real files. The path tests work on strings alone,
 * while the folder and file tests build what they need in a scratch folder of their own. Calls
 * that fill a caller's buffer take its size and report success. When they fail, the path splitters
 * leave the buffer as it was, but the folder look-ups empty it. Calls that return a path as a
 * pointer give null on failure. One object handles one file at a time, so reads, writes and
 * positions refer to the file opened last.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>

#include "platform/ScratchFolder.h"
#include "settings/FileAccess.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;

// Turns a null result into visible text, so a failed call shows up as a mismatch instead of a
// std::string being built from null.
std::string orEmpty(const char* text) {
  return text ? text : "(none)";
}

// The stream is a temporary and closes at the end of the statement, so the bytes are in the file
// when this returns. Binary mode and the string's own length keep line ends and zero bytes as
// given.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(FileAccessPaths, DirectoryFileNameAndBaseName) {
  struct Case {
    const char* path;
    const char* directory;  // nullptr: no directory part
    const char* fileName;
    const char* baseName;
  } cases[] = {
      {"D:\\x.tun", "D:\\", "x.tun", "x"},  // a drive root keeps its separator
      {"D:\\a\\b.tun", "D:\\a", "b.tun", "b"},
      {"a/b\\c:d", "a/b\\c", "d", "d"},  // all three separators count
      {"x.fxp", nullptr, "x.fxp", "x"},
      {"/home/u/x.fxp", "/home/u", "x.fxp", "x"},
      {"/x.fxp", "/", "x.fxp", "x"},  // the root keeps its separator too
      {"/home/u/", "/home/u", "", ""},
      // In a native absolute path only '/' separates: these are ordinary name characters.
      {"/home/u/Lead: Saw.fxp", "/home/u", "Lead: Saw.fxp", "Lead: Saw"},
      {"/home/u/a\\b.fxp", "/home/u", "a\\b.fxp", "a\\b"},
      {"/home/u.v/readme", "/home/u.v", "readme", "readme"},
      {"/home/u/Song.v2.fxp", "/home/u", "Song.v2.fxp", "Song.v2"},
  };
  FileAccess files;
  for (const Case& c : cases) {
    // The marker text shows whether directoryOf wrote anything: a path without a directory part
    // must return false and leave the buffer alone.
    char out[FileAccess::kPathSize] = "unchanged";
    EXPECT_EQ(files.directoryOf(c.path, out, sizeof out), c.directory != nullptr) << c.path;
    EXPECT_STREQ(out, c.directory ? c.directory : "unchanged") << c.path;
    // A path that ends in a separator still succeeds, with an empty file name.
    ASSERT_TRUE(files.fileNameOf(c.path, out, sizeof out)) << c.path;
    EXPECT_STREQ(out, c.fileName) << c.path;
    ASSERT_TRUE(files.baseNameOf(c.path, out, sizeof out)) << c.path;
    EXPECT_STREQ(out, c.baseName) << c.path;
  }
}

TEST(FileAccessPaths, Extensions) {
  struct Case {
    const char* name;
    const char* extension;
    const char* stripped;
  } cases[] = {
      {"x.fxp", "fxp", "x"},    {"Song.v2.FXP", "FXP", "Song.v2"},
      {"noext", "", "noext"},   {"trailing.", "", "trailing"},
      {"/a.b/c", "", "/a.b/c"}, {"D:\\a.b\\c.tun", "tun", "D:\\a.b\\c"},
  };
  FileAccess files;
  for (const Case& c : cases) {
    // A name without an extension gives an empty string, not null. The letters keep their case,
    // and a dot in a folder name does not count.
    EXPECT_STREQ(files.extensionOf(c.name), c.extension) << c.name;
    char name[FileAccess::kPathSize];
    std::strcpy(name, c.name);
    // Works in place, so it needs a writable copy. The final dot of "trailing." goes too, although
    // its extension is empty.
    files.stripExtension(name);
    EXPECT_STREQ(name, c.stripped) << c.name;
  }
}

TEST(FileAccessPaths, JoinWithExtensionAndNormalize) {
  FileAccess files;
  struct JoinCase {
    const char* directory;
    const char* name;
    const char* joined;
  } joins[] = {
      {"D:\\a\\", "b", "D:\\a\\b"},  // no doubled separator
      {"D:\\a", "b", "D:\\a/b"},     // the written separator is this system's own
      {"/home/u", "x.fxp", "/home/u/x.fxp"},
      {"/home/u/", "x.fxp", "/home/u/x.fxp"},
      {"/", "x.fxp", "/x.fxp"},
  };
  for (const JoinCase& c : joins) EXPECT_EQ(orEmpty(files.join(c.directory, c.name)), c.joined);

  // Only the base name of the first path is used: its folder gives way to the second argument and
  // its extension to the third.
  EXPECT_EQ(orEmpty(files.withExtension("/presets/Bass/Lead.fxp", "/home/u", "MOD")),
            "/home/u/Lead.MOD");
  // Without an old extension the new one is simply added, and the root directory does not double
  // the separator.
  EXPECT_EQ(orEmpty(files.withExtension("D:\\p\\Lead", "/", "fxp")), "/Lead.fxp");

  struct NormalizeCase {
    const char* path;
    const char* normalized;
  } normals[] = {
      {"D:\\a\\b:c", "D:/a/b/c"},  // only after the second character
      {"\\\\server\\share", "\\\\server/share"},
      {"/home/u/a\\b:c", "/home/u/a\\b:c"},  // native path: nothing to change
  };
  for (const NormalizeCase& c : normals) {
    char path[FileAccess::kPathSize];
    std::strcpy(path, c.path);
    // Rewrites the path in place. The first two characters are left alone so that the colon of
    // "D:" and the leading pair of a server path survive.
    ASSERT_TRUE(files.normalize(path));
    EXPECT_STREQ(path, c.normalized);
  }
}

TEST(FileAccessPaths, LengthLimits) {
  FileAccess files;
  const std::string longest(318, 'a');  // the longest path accepted
  const std::string refused(319, 'a');
  // The buffer is larger than the longest accepted path, so the refusals below come from the
  // path's length and not from lack of room.
  char out[400] = "unchanged";
  EXPECT_TRUE(files.fileNameOf(longest.c_str(), out, sizeof out));
  EXPECT_EQ(std::strlen(out), 318u);
  std::strcpy(out, "unchanged");
  EXPECT_FALSE(files.fileNameOf(refused.c_str(), out, sizeof out));
  EXPECT_FALSE(files.directoryOf(("/" + refused).c_str(), out, sizeof out));
  EXPECT_FALSE(files.baseNameOf(refused.c_str(), out, sizeof out));
  EXPECT_STREQ(out, "unchanged");
  EXPECT_EQ(files.join(refused.c_str(), "b"), nullptr);
  EXPECT_FALSE(files.openRead(refused.c_str()));
  EXPECT_FALSE(files.exists(refused.c_str()));
  // A joined path must stay under 318 characters.
  EXPECT_NE(files.join(std::string(315, 'd').c_str(), "n"), nullptr);  // 317
  EXPECT_EQ(files.join(std::string(316, 'd').c_str(), "n"), nullptr);  // 318
  // A result that does not fit the caller's buffer is not written.
  char small[4] = "abc";
  // "name" needs five bytes with its terminator and the buffer has four. The result is refused
  // whole, not cut short.
  EXPECT_FALSE(files.fileNameOf("/dir/name", small, sizeof small));
  EXPECT_STREQ(small, "abc");
}

class FileAccessFolderTest : public ::testing::Test {
 protected:
  // Each entry tests one rule: mixed case for sorting, "Xfxp" for the missing dot, and links to a
  // file, to a folder and to nothing. The pipe has a matching extension but is not a regular file.
  void SetUp() override {
    for (const char* name : {"B.fxp", "a.FXP", "c.fxp", "notes.txt", "Xfxp", ".hidden.fxp"})
      writeFile(scratch / name, "x");
    for (const char* name : {"Bass", "a", ".git"}) mkdir((scratch / name).c_str(), 0700);
    symlink((scratch / "c.fxp").c_str(), (scratch / "link.fxp").c_str());
    symlink((scratch / "Bass").c_str(), (scratch / "linked folder").c_str());
    symlink((scratch / "gone").c_str(), (scratch / "dangling.fxp").c_str());
    mkfifo((scratch / "pipe.fxp").c_str(), 0600);
  }
  ScratchFolder scratch;
  FileAccess files;
  std::string dir() const { return scratch.path(); }
};

// Takes the list by value because sortNames sorts in place; the caller's listing keeps its own
// order.
std::vector<std::string> sorted(std::vector<std::string> names) {
  FileAccess::sortNames(names);
  return names;
}

TEST_F(FileAccessFolderTest, ListingsFilterByKindAndExtensionAndSortWithoutCase) {
  // A link counts as what it points to, so link.fxp is listed while the dangling link and the pipe
  // are not.
  EXPECT_EQ(sorted(files.listFiles(dir().c_str(), {"fxp"})),
            (std::vector<std::string>{".hidden.fxp", "a.FXP", "B.fxp", "c.fxp", "link.fxp"}));
  // The extensions match without regard to case and any one of them is enough: the five files
  // above plus notes.txt.
  EXPECT_EQ(sorted(files.listFiles(dir().c_str(), {"txt", "FXP"})).size(), 6u);
  // Folders whose name starts with a dot are left out, unlike files, where .hidden.fxp is listed.
  EXPECT_EQ(sorted(files.listDirectories(dir().c_str())),
            (std::vector<std::string>{"a", "Bass", "linked folder"}));
  // A missing folder gives an empty list and no separate error.
  EXPECT_TRUE(files.listFiles((scratch / "missing").c_str(), {"fxp"}).empty());

  std::vector<std::string> listed = files.listDirectories(dir().c_str());
  char out[FileAccess::kPathSize];
  // The index counts from 0 and the true asks for folders, for which no extension is given.
  ASSERT_TRUE(files.nthEntry(dir().c_str(), 1, true, {}, out, sizeof out));
  EXPECT_EQ(out, listed[1]);  // listing order, not sorted order
  // There are three folders, so index 3 is one past the end; the name left by the call above must
  // be cleared.
  EXPECT_FALSE(files.nthEntry(dir().c_str(), 3, true, {}, out, sizeof out));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(files.nthEntry(dir().c_str(), -1, false, {"fxp"}, out, sizeof out));

  ASSERT_TRUE(files.firstFile(dir().c_str(), {"fxp"}, out, sizeof out));
  // Here the result carries its folder, while nthEntry gives the bare name. It is the first file
  // in sorted order.
  EXPECT_EQ(std::string(out), scratch / ".hidden.fxp");
  EXPECT_FALSE(files.firstFile(dir().c_str(), {"DS3", "DS4", "DSC"}, out, sizeof out));
  EXPECT_STREQ(out, "");
}

TEST(FileAccessSort, CaseInsensitiveAscendingAndStableForEqualNames) {
  // "A" and "a" compare equal and must keep the order they have here. "b1" is a prefix of "B10"
  // and so sorts before it.
  std::vector<std::string> names{"b", "_x", "A", "a", "B10", "b1", "Zed", "[1]"};
  FileAccess::sortNames(names);
  // Letters compare in lower case, so '[' and '_' sort before them.
  EXPECT_EQ(names, (std::vector<std::string>{"[1]", "_x", "A", "a", "b", "b1", "B10", "Zed"}));
}

TEST_F(FileAccessFolderTest, NeighbourFiles) {
  // Sorted: .hidden.fxp a.FXP B.fxp c.fxp link.fxp
  struct Case {
    const char* name;
    bool next;
    const char* expected;  // nullptr: failure
  } cases[] = {
      {"a.FXP", true, "B.fxp"},
      {"b.FXP", true, "c.fxp"},  // the name compares without case
      {"link.fxp", true, nullptr},
      {"B.fxp", false, "a.FXP"},
      {".hidden.fxp", false, nullptr},  // nothing before the first
      {"aa.fxp", true, "B.fxp"},        // not listed: the first after it
      {"aa.fxp", false, "a.FXP"},
      {"zz.fxp", false, nullptr},  // nothing sorts equal or after it: the walk ends unanswered
  };
  for (const Case& c : cases) {
    char out[FileAccess::kPathSize] = "unchanged";
    // The file itself need not exist: "b.FXP" and "aa.fxp" are not in the folder and serve only as
    // positions in the sorted list.
    std::string path = scratch / c.name;
    // Going forward, the answer is the first name after the given one. Going back, it is the name
    // before the first that is equal or later: for "aa.fxp" that one is B.fxp, so the answer is
    // a.FXP.
    EXPECT_EQ(files.neighbourFile(path.c_str(), c.next, {"fxp"}, out, sizeof out),
              c.expected != nullptr)
        << c.name;
    // On failure the buffer is emptied, so the marker text must be gone in every case.
    EXPECT_EQ(std::string(out), c.expected ? scratch / c.expected : "") << c.name;
  }
}

TEST_F(FileAccessFolderTest, OnlyRegularFilesOpenAndExist) {
  EXPECT_TRUE(files.exists((scratch / "B.fxp").c_str()));
  EXPECT_TRUE(files.exists((scratch / "link.fxp").c_str()));
  EXPECT_FALSE(files.exists((scratch / "b.fxp").c_str()));  // names are case-sensitive here
  // A folder is not a file here, even though the path exists.
  EXPECT_FALSE(files.exists((scratch / "Bass").c_str()));
  EXPECT_FALSE(files.exists((scratch / "pipe.fxp").c_str()));
  EXPECT_FALSE(files.openRead((scratch / "pipe.fxp").c_str()));  // would block
  EXPECT_FALSE(files.openWrite((scratch / "pipe.fxp").c_str()));
  EXPECT_FALSE(files.openWrite((scratch / "Bass").c_str()));
  EXPECT_FALSE(files.openRead((scratch / "dangling.fxp").c_str()));
  // A file that is not there yet is created, so the refusals above depend on what already stands
  // at the path.
  EXPECT_TRUE(files.openWrite((scratch / "new.fxp").c_str()));
  EXPECT_TRUE(files.isOpen());
  files.close();
  EXPECT_FALSE(files.isOpen());
}

TEST(FileAccessFiles, ReadLineStripsLineEnds) {
  ScratchFolder scratch;
  // Only one carriage return directly before the line feed belongs to the line end. "two cr"
  // therefore keeps the first of its two, and the pair at the start of that line stays as text.
  writeFile(scratch / "lines.tun", "crlf\r\nlf\n\n\r\rtwo cr\r\r\ncr then lf\r\n\nlast");
  FileAccess files;
  ASSERT_TRUE(files.openTextRead((scratch / "lines.tun").c_str()));
  char line[64];
  std::vector<std::string> lines;
  int32_t length;
  // An empty line has length 0, so only a negative result may end the loop. The last line has no
  // line end and must still be delivered.
  while ((length = files.readLine(line, sizeof line)) >= 0) {
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(line));
    lines.push_back(line);
  }
  EXPECT_EQ(length, FileAccess::kEndOfFile);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"crlf", "lf", "", "\r\rtwo cr\r", "cr then lf", "", "last"}));
  // A line longer than the buffer comes in pieces of size - 1 characters.
  ASSERT_TRUE(files.openTextRead((scratch / "lines.tun").c_str()));
  char piece[3];
  // Three bytes hold two characters and the terminator, so the first piece of "crlf" is "cr".
  EXPECT_EQ(files.readLine(piece, sizeof piece), 2);
  EXPECT_STREQ(piece, "cr");
  files.close();
  // No open file and the end of a file are told apart by different negative results.
  EXPECT_EQ(files.readLine(line, sizeof line), FileAccess::kNoFile);
}

TEST(FileAccessFiles, BlocksTextsWordsAndPositions) {
  ScratchFolder scratch;
  // The length 19 is given because the text contains a zero byte, at which the constructor would
  // otherwise stop: 4 + 6 + 5 + 4 bytes.
  std::string bytes(
      "ABCD"
      "line\r\n"
      "name\0"
      "rest",
      19);
  writeFile(scratch / "data.bin", bytes);
  FileAccess files;
  ASSERT_TRUE(files.openRead((scratch / "data.bin").c_str()));
  uint8_t word[4];
  ASSERT_EQ(files.readWord(word), 4);
  EXPECT_EQ(std::memcmp(word, "ABCD", 4), 0);
  EXPECT_EQ(files.tell(), 4);
  char block[16];
  // Seven bytes "line\r\nn": the last becomes the terminator, then the line end goes.
  EXPECT_EQ(files.readBlock(block, 7), 4);
  EXPECT_STREQ(block, "line");
  // Returns to where the last block began, here offset 4, so the same line can be read with
  // another size.
  ASSERT_TRUE(files.seekBack());
  // Asking for six bytes also leaves the position at 10, exactly at "name", where the next read
  // has to start.
  EXPECT_EQ(files.readBlock(block, 6), 4);  // "line\r\n" read, "line\r" kept, then stripped
  EXPECT_STREQ(block, "line");
  char text[16];
  // Reads up to the zero byte and passes over it, so the following read starts at "rest".
  EXPECT_EQ(files.readText(text, sizeof text), 4);
  EXPECT_STREQ(text, "name");
  EXPECT_EQ(files.readText(text, 4), 2);  // at most size - 2 characters
  EXPECT_STREQ(text, "re");
  EXPECT_EQ(files.readText(text, sizeof text), 2);  // ends at the end of the file
  EXPECT_EQ(files.readText(text, sizeof text), FileAccess::kEndOfFile);
  EXPECT_EQ(files.readBlock(block, 2), FileAccess::kEndOfFile);

  // The object moves on to another file without a close() in between.
  ASSERT_TRUE(files.openTextWrite((scratch / "out.txt").c_str()));
  EXPECT_TRUE(files.writeLine("first"));
  EXPECT_EQ(files.write("raw", 3), 3);
  // The file has to be closed before it is read back, so that everything written has reached it.
  files.close();
  std::ifstream in(scratch / "out.txt", std::ios::binary);
  // writeLine adds a plain line feed, and write adds nothing.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "first\nraw");
  EXPECT_FALSE(files.writeLine("no file"));
  EXPECT_EQ(files.read(block, 1), FileAccess::kNoFile);
  EXPECT_EQ(files.tell(), FileAccess::kNoFile);
}

TEST(FileAccessFiles, TempFileIsWrittenByReplacingNeverThroughALink) {
  ScratchFolder scratch;
  // Sends the temporary file into the scratch folder. Declared after that folder, so the variable
  // is restored before the folder is removed.
  ScopedEnvironment tmpdir("TMPDIR", scratch.path());
  writeFile(scratch / "victim", "precious");
  // The name about to be written is already taken by a link. Opening it for writing would follow
  // the link and overwrite "precious"; the link itself has to be replaced instead.
  symlink((scratch / "victim").c_str(), (scratch / "drag.mid").c_str());
  FileAccess files;
  const char* path = files.writeTempFile("MThd", 4, "drag.mid");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), scratch / "drag.mid");
  std::ifstream written(path, std::ios::binary), victim(scratch / "victim");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(written)), {}), "MThd");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(victim)), {}), "precious");
  // Only a bare file name is accepted. Empty names, the dot names and names with any of the three
  // separators are refused, so the file cannot land outside the temporary folder.
  for (const char* bad : {"", ".", "..", "../escape.mid", "a/b.mid", "a\\b", "c:d"})
    EXPECT_EQ(files.writeTempFile("x", 1, bad), nullptr) << bad;
}

TEST(FileAccessDirectories, CurrentDirectoryPluginDirectoryAndAbsolute) {
  ScratchFolder scratch;
  FileAccess files;
  char previous[FileAccess::kPathSize];
  // The current directory belongs to the whole process, so it is saved here and restored below for
  // the tests that follow.
  ASSERT_TRUE(files.currentDirectory(previous, sizeof previous));
  ASSERT_TRUE(files.createDirectory((scratch / "made").c_str()));
  EXPECT_FALSE(files.createDirectory((scratch / "made").c_str()));  // already there
  ASSERT_TRUE(files.setCurrentDirectory((scratch / "made").c_str()));
  char current[FileAccess::kPathSize];
  ASSERT_TRUE(files.currentDirectory(current, sizeof current));
  EXPECT_EQ(std::string(current), scratch / "made");
  // A relative name is resolved against the current directory, without the file having to exist;
  // an absolute path comes back unchanged.
  EXPECT_EQ(orEmpty(files.absolute("x.fxp")), scratch / "made/x.fxp");
  EXPECT_EQ(orEmpty(files.absolute("/abs/x.fxp")), "/abs/x.fxp");
  EXPECT_FALSE(files.setCurrentDirectory((scratch / "missing").c_str()));
  ASSERT_TRUE(files.setCurrentDirectory(previous));

  // readlink writes no terminator. The zero-filled array and the byte held back from the size
  // provide it.
  char program[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
  std::string folder = program;
  // Cuts the program's path at its last slash, leaving the folder the test program runs from,
  // which is the plug-in directory expected here.
  folder.resize(folder.rfind('/'));
  EXPECT_EQ(orEmpty(files.pluginDirectory()), folder);
}

}  // namespace
