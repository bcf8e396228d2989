// The built Orbex.so with a preset folder beside it, as it is installed: a copy of the library
// in a scratch folder with OrbexFx/DemoFx next to it (programs in the folder itself, banks as
// its sub-folders). Everything goes through the binary interface.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugin/ProgramFixture.h"

namespace {

namespace fs = std::filesystem;
using programtest::Instance;
using programtest::readFile;

std::vector<uint8_t> chunkOfFile(const std::string& path) {
  const std::vector<uint8_t> bytes = readFile(path);
  return bytes.size() > 60 ? std::vector<uint8_t>(bytes.begin() + 60, bytes.end())
                           : std::vector<uint8_t>();
}

class InstalledLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(presets + "/Basses");
    fs::copy_file(ORBEX_PLUGIN_PATH, library);
    testsupport::ScratchConfig makers;
    save("First.fxp", 1);
    save("Second.fxp", 2);
    save("Basses/Deep.fxp", 3);
  }
  void save(const std::string& name, int32_t variant) {
    Instance maker;
    programtest::shapeSound(maker.object(), variant);
    ASSERT_TRUE(maker.object().savePresetFile((presets + "/" + name).c_str()));
  }
  std::vector<uint8_t> sound(const std::string& name) { return chunkOfFile(presets + "/" + name); }

  testsupport::ScratchConfig config;
  testing_support::ScratchFolder folder;
  const std::string library = folder / "Orbex.so";
  const std::string presets = folder / "OrbexFx/DemoFx";
};

TEST_F(InstalledLibrary, TheFirstResumeLoadsTheFirstProgramAndTheHostSeesTheFolder) {
  testsupport::PluginRig rig(testsupport::RigOptions::library(library));
  ASSERT_TRUE(rig.start()) << rig.error();
  VstPlugin& plugin = rig.plugin();
  EXPECT_EQ(plugin.getChunk(true), sound("First.fxp"));
  EXPECT_EQ(plugin.program(), 0);
  EXPECT_EQ(plugin.programName(), "First");
  EXPECT_EQ(plugin.programNameIndexed(1), "Second");
  EXPECT_EQ(plugin.programNameIndexed(2), "empty");

  plugin.setProgram(1);
  EXPECT_EQ(plugin.getChunk(true), sound("Second.fxp"));
  rig.midi(0, 0xB0, 32, 0);  // bank 0: Basses, loaded at the next idle
  rig.render(512);
  plugin.idle();
  EXPECT_EQ(plugin.getChunk(true), sound("Basses/Deep.fxp"));
  EXPECT_EQ(plugin.programNameIndexed(0), "Deep");
  rig.noteOn(0, 40, 100);
  const testsupport::Rendered out = rig.render(8192);
  EXPECT_TRUE(testsupport::allFinite(out.left));
  EXPECT_GT(testsupport::peak(out.left), 0.001f);
}

TEST_F(InstalledLibrary, NamesAskedBeforeOpenComeFromTheFolderAndTheFirstResumeStillLoads) {
  testsupport::PluginRig rig(testsupport::RigOptions::library(library));
  ASSERT_TRUE(rig.load()) << rig.error();
  EXPECT_EQ(rig.plugin().programNameIndexed(0), "First");
  ASSERT_TRUE(rig.start());
  EXPECT_EQ(rig.plugin().getChunk(true), sound("First.fxp"));
}

// A host restoring a session: the bank goes in before the first resume, whose scan must not
// load the folder's first program over it.
TEST_F(InstalledLibrary, ABankRestoredBeforeTheFirstResumeStays) {
  testsupport::PluginRig a(testsupport::RigOptions::library(library));
  ASSERT_TRUE(a.start());
  a.plugin().setProgram(1);
  const std::vector<uint8_t> bank = a.plugin().getChunk(false);
  ASSERT_FALSE(bank.empty());

  testsupport::PluginRig b(testsupport::RigOptions::library(library));
  ASSERT_TRUE(b.load());
  b.plugin().open();
  EXPECT_EQ(b.plugin().setChunk(bank, false), static_cast<VstIntPtr>(bank.size()));
  ASSERT_TRUE(b.start());
  EXPECT_EQ(b.plugin().getChunk(true), sound("Second.fxp"));
  EXPECT_EQ(b.plugin().program(), 1);
  EXPECT_EQ(b.plugin().programName(), "Second");
  b.midi(0, 0xB0, 32, 0);  // the banks are still the preset folder's sub-folders
  b.render(512);
  b.plugin().idle();
  EXPECT_EQ(b.plugin().getChunk(true), sound("Basses/Deep.fxp"));
}

}  // namespace
