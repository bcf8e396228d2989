// Programs as the files of a preset folder: names for the host, selection by number, banks as
// sub-folders, stepping, changes through MIDI at the next idle, the guard after setChunk, FXP
// files saved and loaded, and the loads that must leave the sound as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "modules/TypeTag.h"
#include "platform/ManualClock.h"
#include "plugin/FxpFile.h"

namespace {

using programtest::Instance;
using programtest::readFile;
using programtest::RecordingBoxes;
using programtest::writeFile;

// Strips the 60-byte header and leaves the chunk, the form in which programChunk() returns a
// sound, so the two compare directly. A missing file reads as no bytes; that, or a file of 60
// bytes or fewer, gives an empty vector instead of iterators past the end.
std::vector<uint8_t> chunkOfFile(const std::string& path) {
  const std::vector<uint8_t> bytes = readFile(path);
  return bytes.size() > 60 ? std::vector<uint8_t>(bytes.begin() + 60, bytes.end())
                           : std::vector<uint8_t>();
}

// A preset root of four programs (one with an upper-case extension, as packs made elsewhere
// have), a file that is no program, and two banks.
class PresetFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The makers remember their files in a settings store of their own, not in the one the
    // instances of the test read.
    testsupport::ScratchConfig makers;
    namespace fs = std::filesystem;
    // Banks are numbered by sorted name, not in the order made here: Keys becomes bank 0 and Pads
    // bank 1.
    fs::create_directories(folder / "Pads");
    fs::create_directories(folder / "Keys");
    // Each file gets a variant of its own, so comparing chunks tells which file was loaded. Two
    // files given the same variant would make the checks below pass for the wrong program.
    save("Alpha.fxp", 0);
    save("Bass.FXP", 1);
    save("chord.fxp", 2);
    save("Drone.fxp", 3);
    save("Pads/Soft.fxp", 4);
    save("Pads/Wide.fxp", 5);
    save("Keys/EP.fxp", 6);
    // Must not take a place in the program list: with four programs, index 4 has to read as
    // "empty".
    writeFile(folder / "notes.txt", {1, 2, 3});
  }
  // A program file of the maker's sound `variant`, written by the plug-in itself.
  void save(const std::string& name, int32_t variant) {
    // A new instance for each file, so nothing of the sound saved before carries over into the
    // next one.
    Instance maker;
    programtest::shapeSound(maker.object(), variant);
    // A failed assertion returns from this helper only; SetUp goes on with the next file.
    ASSERT_TRUE(maker.object().savePresetFile((folder / name).c_str()));
  }
  std::vector<uint8_t> sound(const std::string& name) { return chunkOfFile(folder / name); }
  void scan(Instance& instance) { instance.object().scanPresetDirectory(folder.path().c_str()); }
  std::string name(Instance& instance, int32_t index, bool* ok = nullptr) {
    return instance.vst().programNameIndexed(index, -1, ok);
  }

  testsupport::ScratchConfig config;
  platform::ManualClock clock{50000};  // no self-idle runs unless a test moves time
  RecordingBoxes boxes;
  // Declared after the recorder it is built from, so it is also destroyed first and the recorder
  // outlives the override.
  platform::MessageDialog::ScopedOverride useBoxes{boxes};
  testing_support::ScratchFolder folder;
};

TEST_F(PresetFolder, TheHostSeesTheFilesSortedWithoutRegardToCaseAndEmptyBeyondThem) {
  Instance b;
  scan(b);
  // A case-sensitive sort would put "chord" last, after "Drone", because lower-case letters follow
  // upper-case ones in ASCII.
  const char* expected[] = {"Alpha", "Bass", "chord", "Drone"};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(name(b, i), expected[i]) << i;
  // 4 is the first index past the files and 127 the last one that is still valid; 128 is refused
  // through the flag, which starts out true so that only the call can clear it.
  for (int32_t i : {4, 5, 127}) EXPECT_EQ(name(b, i), "empty") << i;
  bool ok = true;
  name(b, 128, &ok);
  EXPECT_FALSE(ok);
  // The scan loaded the first program; the host's current program names it.
  EXPECT_EQ(b.programChunk(), sound("Alpha.fxp"));
  EXPECT_EQ(b.vst().program(), 0);
  EXPECT_EQ(b.vst().programName(), "Alpha");
  EXPECT_EQ(b.object().presetPath(0), folder / "Alpha.fxp");
}

TEST_F(PresetFolder, AProgramLoadsFromItsFileAsNamedOnDiskAndBeyondTheFilesNothingChanges) {
  Instance b;
  scan(b);
  b.vst().setProgram(1);
  EXPECT_EQ(b.programChunk(), sound("Bass.FXP"));
  EXPECT_EQ(b.vst().program(), 1);
  char path[320];
  b.object().instrumentSettings().text(0, InstrumentSettings::kPresetLoadPath, path, sizeof path);
  // The stored path keeps the extension as it is on disk, upper case included.
  EXPECT_EQ(std::string(path), folder / "Bass.FXP");

  b.vst().setProgram(6);  // the folder holds four
  EXPECT_EQ(b.programChunk(), sound("Bass.FXP"));
  EXPECT_EQ(b.vst().program(), 1);
  // A number past the files is ignored silently, whereas a listed file that fails to load brings
  // up a message box.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PresetFolder, ARenamedProgramKeepsItsNameInTheSoundWhileTheListShowsTheFile) {
  Instance b;
  scan(b);
  // The new name goes into the sound's own program name parameter. What the host reads back comes
  // from the file list, so it stays "Alpha" until the file itself has another name.
  b.vst().setProgramName("Night Drive");
  char text[64];
  b.object().synGloIns().text(0, SynGloIns::kProgramName, text, sizeof text);
  EXPECT_STREQ(text, "Night Drive");
  EXPECT_EQ(b.vst().programName(), "Alpha");
}

TEST_F(PresetFolder, BanksAreTheSubFoldersAndSteppingStaysInsideTheBank) {
  Instance b;
  scan(b);
  // Selecting a bank also loads its first program and sets the program number back to 0.
  EXPECT_TRUE(b.object().selectBank(0, 1));  // Keys, Pads
  EXPECT_EQ(b.programChunk(), sound("Pads/Soft.fxp"));
  InstrumentSettings& settings = b.object().instrumentSettings();
  EXPECT_EQ(settings.value(0, InstrumentSettings::kBank), 1);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kProgram), 0);
  EXPECT_EQ(name(b, 0), "Soft");
  EXPECT_EQ(name(b, 2), "empty");

  EXPECT_TRUE(b.object().stepProgram(0, true));
  EXPECT_EQ(b.programChunk(), sound("Pads/Wide.fxp"));
  b.object().stepProgram(0, true);  // the last stays the last
  EXPECT_EQ(settings.value(0, InstrumentSettings::kProgram), 1);
  EXPECT_EQ(b.programChunk(), sound("Pads/Wide.fxp"));
  b.object().stepProgram(0, false);
  EXPECT_EQ(b.programChunk(), sound("Pads/Soft.fxp"));
  // With two banks, 2 is the first invalid number; the call reports failure and the bank stays at
  // 1.
  EXPECT_FALSE(b.object().selectBank(0, 2));
  EXPECT_EQ(settings.value(0, InstrumentSettings::kBank), 1);
}

TEST_F(PresetFolder, ProgramAndBankChangesFromMidiLoadAtTheNextIdle) {
  Instance b;
  scan(b);
  // Program change to number 2. Rendering takes the message in, but the old sound must still be
  // there after the block; the file is loaded only by the idle call.
  b.rig.midi(0, 0xC0, 2, 0);
  b.rig.render(512);
  EXPECT_EQ(b.programChunk(), sound("Alpha.fxp"));
  b.object().idle();
  EXPECT_EQ(b.programChunk(), sound("chord.fxp"));
  EXPECT_EQ(b.vst().program(), 2);

  b.rig.midi(0, 0xB0, 32, 0);  // bank select LSB: Keys
  b.rig.render(512);
  EXPECT_EQ(b.programChunk(), sound("chord.fxp"));
  // This time idle comes through the host's interface, where the program change above used the
  // object directly; both must carry out the pending load.
  b.vst().idle();
  EXPECT_EQ(b.programChunk(), sound("Keys/EP.fxp"));
  EXPECT_EQ(b.object().instrumentSettings().value(0, InstrumentSettings::kBank), 0);
}

TEST_F(PresetFolder, SetProgramIsIgnoredForASecondAfterSetChunk) {
  Instance a, b;
  // No file in the folder uses variant 7, so the restored sound cannot be mistaken for a preset.
  programtest::shapeSound(a.object(), 7);
  const std::vector<uint8_t> bank = a.bankChunk();
  scan(b);
  // The scan comes first because it loads Alpha; the chunk then replaces that sound and starts the
  // guard time at clock 50000.
  ASSERT_GT(b.vst().setChunk(bank, false), 0);
  const std::vector<uint8_t> restored = b.programChunk();
  ASSERT_EQ(restored, a.programChunk());

  // 500 ms after setChunk the program change is dropped, number included. The next step brings the
  // clock to 51500, 1500 ms after it, and the same call loads Drone.
  clock.advance(500);
  b.vst().setProgram(3);
  EXPECT_EQ(b.programChunk(), restored);
  EXPECT_EQ(b.vst().program(), 0);

  clock.advance(1000);
  b.vst().setProgram(3);
  EXPECT_EQ(b.programChunk(), sound("Drone.fxp"));
  EXPECT_EQ(b.vst().program(), 3);
}

TEST_F(PresetFolder, ALongNameIsCutForTheHostAndTo27CharactersInASavedFile) {
  const std::string longName(40, 'L');
  std::filesystem::create_directories(folder / "long");
  save("long/" + longName + ".fxp", 0);
  Instance b;
  b.object().scanPresetDirectory((folder / "long").c_str());
  // One less than the host's limit, which leaves room for the terminating zero.
  EXPECT_EQ(name(b, 0), longName.substr(0, kVstMaxProgNameLen - 1));
  ASSERT_TRUE(b.object().savePresetFile((folder / "copy.fxp").c_str()));
  const std::vector<uint8_t> saved = readFile(folder / "copy.fxp");
  ASSERT_GE(saved.size(), 60u);
  // The name field starts at byte 28 and the chunk size follows at 56, which leaves 28 bytes: 27
  // characters and a zero at byte 55. Without that zero, reading the name as a C string would run
  // on into the size.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + 28)), longName.substr(0, 27));
  EXPECT_EQ(saved[28 + 27], 0);
}

TEST_F(PresetFolder, ASavedFileHasAnEmptySizeFieldVersionOneAndLoadsBackTheSameSound) {
  Instance a, b;
  programtest::shapeSound(a.object(), 4);
  ASSERT_TRUE(a.object().savePresetFile((folder / "saved.fxp").c_str()));
  const std::vector<uint8_t> bytes = readFile(folder / "saved.fxp");
  ASSERT_GE(bytes.size(), 60u);
  EXPECT_EQ(FxpFile::getBigEndian(bytes.data() + 4), 0u);
  EXPECT_EQ(FxpFile::getBigEndian(bytes.data() + 12), 1u);
  EXPECT_EQ(FxpFile::getBigEndian(bytes.data() + 20), 1u);
  EXPECT_EQ(FxpFile::getBigEndian(bytes.data() + 24), 1u);
  EXPECT_EQ(FxpFile::getBigEndian(bytes.data() + 16), typeTag("QRTP"));
  // The size word counts only what follows the header: a file of 1060 bytes would hold 1000 here.
  EXPECT_EQ(FxpFile::getBigEndian(bytes.data() + 56), bytes.size() - 60);
  ASSERT_TRUE(b.object().loadPresetFile((folder / "saved.fxp").c_str()));
  EXPECT_EQ(b.programChunk(), a.programChunk());
  EXPECT_EQ(b.object().presetPath(0), folder / "saved.fxp");
}

TEST_F(PresetFolder, LoadingAndSavingTellTheHostThroughTheDummyEntry) {
  Instance b;
  // Starting the instance may already have made calls, so only those added after this point are
  // counted.
  const size_t before = b.rig.host().automateCalls().size();
  ASSERT_TRUE(b.object().loadPresetFile((folder / "chord.fxp").c_str()));
  ASSERT_TRUE(b.object().savePresetFile((folder / "again.fxp").c_str()));
  const std::vector<AutomateCall> calls = b.rig.host().automateCalls();
  ASSERT_EQ(calls.size(), before + 4);
  // Load and save each send a pair on entry 61, first 1 and then 0: calls 0 and 1 belong to the
  // load, 2 and 3 to the save.
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(calls[before + k].index, 61);
    EXPECT_EQ(calls[before + k].value, k % 2 == 0 ? 1.0f : 0.0f);
  }
}

// Every refused file leaves the instrument as it was: its sound, its preset path, its program.
TEST_F(PresetFolder, AFailedLoadLeavesTheSoundUnchanged) {
  const std::vector<uint8_t> good = readFile(folder / "chord.fxp");
  // Makes a damaged copy of the good file: one header word is overwritten, then the copy is cut to
  // `keep` bytes. Passing the full size leaves the length alone, and passing the true chunk size
  // leaves the word alone, so each file has a single fault.
  auto variant = [&](const char* file, size_t at, uint32_t bigEndianWord, size_t keep) {
    std::vector<uint8_t> bytes = good;
    FxpFile::putBigEndian(bytes.data() + at, bigEndianWord);
    bytes.resize(keep);
    writeFile(folder / file, bytes);
    return std::string(folder / file);
  };
  const uint32_t chunkSize = FxpFile::getBigEndian(good.data() + 56);
  // A record size (little-endian, in the chunk) pointing past the end of the chunk.
  std::vector<uint8_t> recordPastEnd = good;
  // A record starts with its tag, and its size follows at byte 4. Setting the two low bytes makes
  // the first record claim at least 65535 bytes.
  recordPastEnd[60 + 4] = 0xFF;
  recordPastEnd[60 + 5] = 0xFF;
  writeFile(folder / "record-past-end.fxp", recordPastEnd);
  // The two extreme sizes catch different mistakes: 0xFFFFFFF0 is -16 as a signed 32-bit number,
  // while 0x7FFFFFF0 is positive but overflows once the 60 header bytes are added. The truncated
  // file keeps its true size word and lacks the last byte.
  const std::string bad[] = {
      variant("foreign.fxp", 16, typeTag("ABCD"), good.size()),
      variant("truncated.fxp", 56, chunkSize, good.size() - 1),
      variant("size-negative.fxp", 56, 0xFFFFFFF0u, good.size()),
      variant("size-huge.fxp", 56, 0x7FFFFFF0u, good.size()),
      variant("size-zero.fxp", 56, 0, good.size()),
      folder / "record-past-end.fxp",
      folder / "missing.fxp",
  };
  Instance b;
  // Loads Alpha, while the bad files are made from chord, so even a partly applied load would show
  // up in the chunk.
  scan(b);
  const std::vector<uint8_t> before = b.programChunk();
  const std::string pathBefore = b.object().presetPath(0);
  for (const std::string& path : bad) {
    EXPECT_FALSE(b.object().loadPresetFile(path.c_str())) << path;
    EXPECT_EQ(b.programChunk(), before) << path;
    EXPECT_EQ(b.object().presetPath(0), pathBefore) << path;
    EXPECT_EQ(b.vst().program(), 0) << path;
  }
  // "QRTQ" is one of the accepted identifiers.
  const std::string other = variant("other-id.fxp", 16, typeTag("QRTQ"), good.size());
  EXPECT_TRUE(b.object().loadPresetFile(other.c_str()));
  EXPECT_EQ(b.programChunk(), sound("chord.fxp"));
  // Loading by path reports failure through its return value alone; no box appears for any of the
  // refused files.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PresetFolder, AProgramWhoseFileFailsToLoadSaysSoAndKeepsTheSound) {
  std::filesystem::create_directories(folder / "broken");
  writeFile(folder / "broken/A.fxp", readFile(folder / "Alpha.fxp"));
  std::vector<uint8_t> foreign = readFile(folder / "Bass.FXP");
  FxpFile::putBigEndian(foreign.data() + 16, typeTag("ABCD"));
  writeFile(folder / "broken/B.fxp", foreign);
  Instance b;
  b.object().scanPresetDirectory((folder / "broken").c_str());
  // The scan has loaded A.fxp, a copy of Alpha, so the sound to be kept is known before B is
  // tried.
  ASSERT_EQ(b.programChunk(), sound("Alpha.fxp"));
  b.vst().setProgram(1);
  EXPECT_EQ(b.programChunk(), sound("Alpha.fxp"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0], "Load Error|This preset could not be loaded!");
}

TEST_F(PresetFolder, AProgramChunkRestoredBeforeTheFirstScanIsNotLoadedOver) {
  Instance a;
  programtest::shapeSound(a.object(), 6);
  // Built by hand rather than as an Instance, so that the chunk can be set straight after open and
  // before any folder is scanned.
  testsupport::PluginRig b{testsupport::RigOptions::inProcess()};
  ASSERT_TRUE(b.load());
  b.plugin().open();
  ASSERT_GT(b.plugin().setChunk(a.programChunk(), true), 0);
  b.object()->scanPresetDirectory(folder.path().c_str());
  // A scan normally loads the first program, here Alpha. After a restored chunk it only fills the
  // list, which the name at index 1 shows.
  EXPECT_EQ(b.plugin().getChunk(true), a.programChunk());
  EXPECT_EQ(b.plugin().programNameIndexed(1), "Bass");
}

// What a tool linking the plug-in's code does to read and write program files.
TEST_F(PresetFolder, AToolWithoutAHostLoadsAndSavesProgramFiles) {
  // There is no host behind this instance, so loading and saving must work without one to notify.
  OrbexPlugin plugin(nullptr);
  plugin.open();
  plugin.setSampleRate(48000.0f);
  plugin.resume();
  ASSERT_TRUE(plugin.loadPresetFile((folder / "Drone.fxp").c_str()));
  ASSERT_TRUE(plugin.savePresetFile((folder / "tool.fxp").c_str()));
  EXPECT_EQ(chunkOfFile(folder / "tool.fxp"), sound("Drone.fxp"));
  plugin.close();
}

}  // namespace
