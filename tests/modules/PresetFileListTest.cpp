/*
 * Builds a small preset tree on disk and checks how a list reads, sorts, names and finds program
 * files or bank folders. init sets the placeholder name and the accepted extensions and has to
 * come first; the list is then filled by readDirectory, or by find from the path it is given.
 * Indices without an entry answer with fixed texts instead of null.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "modules/PresetFileList.h"

namespace fs = std::filesystem;

namespace {

class PresetFileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* scratch = std::getenv("ORBEX_TEST_TMP");
    // The process id keeps test programs running side by side out of each other's folders. SetUp
    // clears the folder first, in case an earlier run with the same id left files behind.
    root = fs::path(scratch ? scratch : fs::temp_directory_path().string()) /
           ("presets-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* bank : {"Bass", "a", "z patterns arp"}) fs::create_directories(root / bank);
    for (const char* file : {"B.fxp", "a.FXP", "notes.txt", "Bass.FXP"})
      touch(root / "Bass" / file);
    touch(root / "loose.fxp");
  }
  void TearDown() override { fs::remove_all(root); }
  static void touch(const fs::path& path) { std::ofstream(path) << "x"; }
  fs::path root;
};

TEST_F(PresetFileListTest, ProgramFilesSortWithoutCaseAndLoseTheirExtension) {
  PresetFileList list;
  list.init(320, "empty", {"fxp"});
  list.readDirectory((root / "Bass").string().c_str(), false);
  ASSERT_EQ(list.count(), 3);
  // Plain byte order would put "B" before "a". notes.txt is left out because of its extension.
  EXPECT_STREQ(list.name(0), "a");
  EXPECT_STREQ(list.name(1), "B");
  EXPECT_STREQ(list.name(2), "Bass");
  // A free slot shows the placeholder, while an index as high as 128 is outside the list and gives
  // an empty name. fullPath has no placeholder and answers "fault" from the first free slot on.
  EXPECT_STREQ(list.name(5), "empty");
  EXPECT_STREQ(list.name(128), "");
  // The real file, whatever the case of its extension.
  EXPECT_EQ(std::string(list.fullPath(0)), (root / "Bass" / "a.FXP").string());
  EXPECT_TRUE(fs::exists(list.fullPath(2)));
  EXPECT_STREQ(list.fullPath(3), "fault");
}

TEST_F(PresetFileListTest, FolderListSkipsThePatternFolder) {
  PresetFileList list;
  list.init(320, "empty", {});
  list.readDirectory(root.string().c_str(), true);
  // Only folders count here, so loose.fxp in the root is not listed either.
  ASSERT_EQ(list.count(), 2);
  EXPECT_STREQ(list.name(0), "a");
  EXPECT_STREQ(list.name(1), "Bass");
}

TEST_F(PresetFileListTest, FindAnswersIndicesAndFailures) {
  PresetFileList uninitialized;
  EXPECT_EQ(uninitialized.find("x", false), PresetFileList::kNotInitialized);
  EXPECT_STREQ(uninitialized.name(0), "fault");

  PresetFileList programs;
  programs.init(320, "empty", {"fxp"});
  EXPECT_EQ(programs.find(nullptr, false), PresetFileList::kNotFoundNoPath);
  EXPECT_EQ(programs.find("", false), PresetFileList::kEmptyPath);
  // Nothing was read beforehand: find reads the folder named in the path, then compares without
  // case, so b.fxp matches B.fxp at index 1.
  EXPECT_EQ(programs.find((root / "Bass" / "b.fxp").string().c_str(), false), 1);
  EXPECT_EQ(programs.find((root / "Bass" / "missing.fxp").string().c_str(), false),
            PresetFileList::kNotFound);

  PresetFileList banks;
  banks.init(320, "empty", {});
  // When looking for a bank, the file's parent folder is what is searched for, among its sibling
  // folders. The stored path keeps the spelling on disk, "Bass", not the one asked for.
  EXPECT_EQ(banks.find((root / "bass" / "a.fxp").string().c_str(), true), 1);
  EXPECT_STREQ(banks.fullPath(1), (root / "Bass").string().c_str());
}

TEST_F(PresetFileListTest, MissingDirectoryReadsNothing) {
  PresetFileList list;
  list.init(320, "empty", {"fxp"});
  list.readDirectory((root / "nowhere").string().c_str(), false);
  EXPECT_EQ(list.count(), 0);
  EXPECT_STREQ(list.name(0), "empty");
  EXPECT_STREQ(list.fullPath(0), "fault");
}

}  // namespace
