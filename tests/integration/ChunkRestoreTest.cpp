// A sound carried from one instance to a fresh one through the binary interface, as bank chunk,
// program chunk and FXP file, and restored in the orders real hosts use. Each instance is made
// in this process (so its random generator can be seeded; the built library seeds its own from
// the clock) and driven through its effect record; the rendered audio is compared sample for
// sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/ManualClock.h"
#include "plugin/FxpFile.h"
#include "plugin/ProgramFixture.h"

namespace {

using programtest::Instance;
using programtest::sameAudio;

class Restore : public ::testing::Test {
 protected:
  void SetUp() override {
    programtest::shapeSound(source.object(), 5);
    expected = source.chord();
    ASSERT_TRUE(testsupport::allFinite(expected.left));
    ASSERT_GT(testsupport::peak(expected.left), 0.01f);
    // The sound is not the one a fresh instance makes, so a lost restore shows.
    Instance plain;
    ASSERT_FALSE(sameAudio(plain.chord(), expected));
  }

  testsupport::ScratchConfig config;
  Instance source;
  testsupport::Rendered expected;
};

TEST_F(Restore, ABankChunkGivesAFreshInstanceTheSameSound) {
  Instance fresh;
  const std::vector<uint8_t> bank = source.bankChunk();
  ASSERT_EQ(fresh.vst().setChunk(bank, false), static_cast<VstIntPtr>(bank.size()));
  EXPECT_TRUE(sameAudio(fresh.chord(), expected));
}

TEST_F(Restore, AProgramChunkGivesAFreshInstanceTheSameSound) {
  Instance fresh;
  const std::vector<uint8_t> program = source.programChunk();
  ASSERT_EQ(fresh.vst().setChunk(program, true), static_cast<VstIntPtr>(program.size()));
  EXPECT_TRUE(sameAudio(fresh.chord(), expected));
}

TEST_F(Restore, AnFxpFileSavedAndLoadedBackGivesTheSameSound) {
  testing_support::ScratchFolder folder;
  const std::string path = folder / "Restored.fxp";
  ASSERT_TRUE(source.object().savePresetFile(path.c_str()));

  Instance byPlugin;  // the plug-in's own loader
  ASSERT_TRUE(byPlugin.object().loadPresetFile(path.c_str()));
  EXPECT_TRUE(sameAudio(byPlugin.chord(), expected));

  Instance byHost;  // a host reading the file and handing over its chunk
  const std::vector<uint8_t> file = programtest::readFile(path);
  std::vector<uint8_t> chunk;
  ASSERT_EQ(FxpFile::parse(file.data(), file.size(), "QRTP", chunk), FxpFile::Result::Ok);
  ASSERT_GT(byHost.vst().setChunk(chunk, true), 0);
  EXPECT_TRUE(sameAudio(byHost.chord(), expected));
}

// Some hosts set the program they remember right after the chunk. The preset folder holds
// programs, so a program change would be heard.
TEST_F(Restore, SurvivesASetProgramRightAfterTheChunk) {
  testsupport::ScratchConfig makers;
  testing_support::ScratchFolder folder;
  for (const char* name : {"One.fxp", "Two.fxp"}) {
    Instance maker;
    programtest::shapeSound(maker.object(), name[0] == 'O' ? 1 : 2);
    ASSERT_TRUE(maker.object().savePresetFile((folder / name).c_str()));
  }
  platform::ManualClock clock(30000);
  Instance fresh;
  fresh.object().scanPresetDirectory(folder.path().c_str());
  ASSERT_GT(fresh.vst().setChunk(source.bankChunk(), false), 0);
  fresh.vst().setProgram(1);
  EXPECT_TRUE(sameAudio(fresh.chord(), expected));

  clock.advance(1500);  // later, a program change is a program change again
  fresh.vst().setProgram(1);
  EXPECT_EQ(fresh.vst().program(), 1);
  EXPECT_FALSE(sameAudio(fresh.chord(), expected));
}

// Some hosts set every parameter again, from the values they read after the chunk.
TEST_F(Restore, SurvivesEveryParameterSetAgainAfterTheChunk) {
  Instance fresh;
  ASSERT_GT(fresh.vst().setChunk(source.bankChunk(), false), 0);
  const VstInt32 count = fresh.vst().numParams();
  ASSERT_EQ(count, 60);
  std::vector<float> values;
  for (VstInt32 i = 0; i < count; ++i) values.push_back(fresh.vst().getParameter(i));
  for (VstInt32 i = 0; i < count; ++i) fresh.vst().setParameter(i, values[static_cast<size_t>(i)]);
  EXPECT_TRUE(sameAudio(fresh.chord(), expected));
}

// Some hosts restore while the plug-in runs (the audio thread rendering), then resume it again
// without a suspend. The voices keep some state of the note they played before, so the chord is
// compared by its level and brightness: within 1 % of the sound's own, where a neighbouring
// sound is several per cent away.
TEST_F(Restore, SurvivesARestoreWhileRunningFollowedByASecondResume) {
  Instance neighbour;
  programtest::shapeSound(neighbour.object(), 6);
  const programtest::SoundDistance apart = programtest::distance(neighbour.chord(), expected);
  ASSERT_GT(std::max(apart.level, apart.brightness), 0.05);

  Instance fresh;
  fresh.rig.noteOn(0, 60, 100);
  fresh.rig.render(8192);  // the default sound plays
  std::atomic<bool> running{true};
  std::thread audio([&] {
    while (running.load()) fresh.vst().processReplacing(256);
  });
  const std::vector<uint8_t> bank = source.bankChunk();
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(fresh.vst().setChunk(bank, false), static_cast<VstIntPtr>(bank.size()));
  running.store(false);
  audio.join();
  fresh.vst().resume();
  const testsupport::Rendered restored = fresh.chord();
  ASSERT_TRUE(testsupport::allFinite(restored.left));
  const programtest::SoundDistance d = programtest::distance(restored, expected);
  EXPECT_LT(d.level, 0.01);
  EXPECT_LT(d.brightness, 0.01);
}

}  // namespace
