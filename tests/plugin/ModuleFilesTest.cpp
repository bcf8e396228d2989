/*
 * Exercises saving, loading, copying, pasting and resetting the values of a module through
 * ModuleFiles, with scripted dialogs and a scratch settings store. The test module and the owner
 * write to one shared log, so a test can check which notifications came and in what order.
 * Comparisons work on whole state records, the same bytes that a file holds, so a difference in a
 * stored value shows. A typical test sets distinct values, runs a command and compares the records
 * before and after; refused commands must leave both record and log as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "modules/ModuleBase.h"
#include "modules/StateRecord.h"
#include "modules/TypeTag.h"
#include "platform/FileSystem.h"
#include "platform/ScratchFolder.h"
#include "plugin/ModuleFiles.h"
#include "settings/FileDialogFakes.h"
#include "settings/RegistryStore.h"
#include "support/ScratchConfig.h"

namespace {

using platform::MessageDialog;
using testing_support::AnsweringMessages;
using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;
using testing_support::ScriptedFileChooser;
using Bytes = std::vector<uint8_t>;

// No count goes with this list; the nullptr marks its end.
const char* const kOlderChoke[] = {"0  X  P  N  1  2  3  4  xxx", nullptr};

// A per-instrument module with one parameter of every kind; it logs its full notifications.
class EveryKindModule : public ModuleBase {
 public:
  // The order is also the order of the entries in a record: a shortened file below relies on
  // kVersion and kOn coming first. kCount is the number of rows.
  enum { kVersion, kOn, kChoke, kChannel, kTrigger, kLevel, kPath, kTable, kPan, kCutoff, kCount };
  // The tag arrives as a pointer, so its four characters and a terminator are put together again
  // for typeTag(). The log is held by reference and must outlive the module. floats sets the
  // length of the float array and so the record's size.
  EveryKindModule(const char tag[5], std::vector<std::string>& log, int32_t floats = 5)
      : tag_(::typeTag({tag[0], tag[1], tag[2], tag[3], '\0'})), floats_(floats), log_(log) {}

  uint32_t typeTag() const override { return tag_; }
  void buildTable(ParamTable** cell, int32_t instruments) override {
    // The rows are defined only when adoptTable() returns true; finalize() follows the last of
    // them.
    if (!adoptTable(cell, instruments, kCount)) return;
    ParamDesc* row = table_->row(0);
    // clang-format off
    row[kVersion].defineNumeric    ("Version", "", 0.0f, 200, 9900, 2, 200, 0);
    row[kOn]     .defineOnOff      ("On/Off", 1);
    row[kChoke]  .defineList       ("Choke", "", 0, 8, 3, 0, " - me prvnxt 1  2  3  4  5 ",
                                    kOlderChoke);
    row[kChannel].defineMidiChannel("Channel", 0, 16, 16);
    row[kTrigger].defineNote       ("Trigger", 0, 127, 0, 36);
    row[kLevel]  .defineDecibel    ("Level", -60, 12, 0);
    row[kPath]   .defineText       ("Path", false, false, "");
    row[kTable]  .defineFloatArray ("Table", floats_);
    row[kPan]    .definePan        ("Pan");
    row[kCutoff] .defineNumeric    ("Cutoff", "Hz", 4.0f, 0, 10000, 1, 5000, 0);
    // clang-format on
    table_->finalize();
  }
  void changed(int32_t instrument, int32_t index) override {
    // Only full changes are logged, so the single setValue() calls that prepare a test leave the
    // log empty.
    if (index == -1) log_.push_back("module changed " + std::to_string(instrument));
    ModuleBase::changed(instrument, index);
  }

  // Every value but the defaults, in one instrument.
  void setDistinctValues(int32_t instrument, const char* path) {
    // Being unlike the defaults, the values make an entry that a load or paste misses show up in
    // the record.
    setValue(instrument, kVersion, 310);
    setValue(instrument, kOn, 0);
    setValue(instrument, kChoke, 5);
    setValue(instrument, kChannel, 3);
    setValue(instrument, kTrigger, 61);
    setValue(instrument, kLevel, -7);
    setText(instrument, kPath, path);
    for (int32_t f = 0; f < table()->at(instrument, kTable).floatCount(); ++f)
      table()->at(instrument, kTable).setFloatAt(f, 0.25f * static_cast<float>(f + 1));
    setValue(instrument, kPan, 40);
    setValue(instrument, kCutoff, 1234);
  }
  Bytes record(int32_t instrument) const {
    Bytes bytes(static_cast<size_t>(table()->stateSize(instrument)));
    table()->writeState(bytes.data(), bytes.size(), instrument);
    return bytes;
  }
  std::string path(int32_t instrument) const {
    char buffer[400] = {};
    text(instrument, kPath, buffer, sizeof buffer);
    return buffer;
  }

 private:
  uint32_t tag_;
  int32_t floats_;
  std::vector<std::string>& log_;
};

// The plug-in side, logging what module files ask of it.
struct LoggingOwner : ModuleFiles::Owner {
  // Given the module's log too, so that owner calls and module notifications stand in one
  // sequence.
  explicit LoggingOwner(std::vector<std::string>& log) : log(log) {}
  void holdAudioForLoad(int32_t instrument) override {
    log.push_back("hold " + std::to_string(instrument));
  }
  void releaseAudioAfterLoad() override { log.push_back("release"); }
  void moduleValuesChanged(int32_t instrument) override {
    log.push_back("values changed " + std::to_string(instrument));
  }
  void refreshModuleEditor() override { log.push_back("refresh editor"); }
  // Empty until a test sets directory, which stands for an unknown plug-in folder.
  std::string moduleFilesPluginDirectory() override { return directory; }
  uintptr_t moduleFilesOwnerWindow() override { return 0x3c00002; }
  std::vector<std::string>& log;
  std::string directory;
};

class ModuleFilesTest : public ::testing::Test {
 protected:
  ModuleFilesTest() {
    module.buildTable(&cell, 2);
    other.buildTable(&otherCell, 2);
  }
  void writeFile(const std::string& path, const Bytes& bytes) const {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  Bytes readFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    // Reads raw characters, so no whitespace is skipped; a missing file gives an empty result.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string stored(const char* name) const {
    char text[400] = {};
    return RegistryStore().readString(name, text, sizeof text) ? text : "<missing>";
  }

  testsupport::ScratchConfig config;  // the settings store of this test alone
  ScratchFolder folder;
  ScriptedFileChooser dialogs;
  AnsweringMessages messages{MessageDialog::Answer::Yes};
  // Declared before the owner and the modules, which keep references to it.
  std::vector<std::string> log;
  LoggingOwner owner{log};
  ModuleFiles files{owner, "Orbex"};
  // The first module of a kind owns the table it builds into an empty cell.
  ParamTable* cell = nullptr;
  ParamTable* otherCell = nullptr;
  EveryKindModule module{"MFT1", log};
  EveryKindModule other{"MFT2", log};
};

TEST_F(ModuleFilesTest, SaveThenLoadRoundTripsThroughTheDialogs) {
  module.setDistinctValues(1, "/home/ann/Bass Line.fxp");
  const Bytes saved = module.record(1);
  dialogs.answers = {folder / "Bass"};  // typed without extension
  ASSERT_TRUE(files.moduleFileCommand(&module, 1, ModuleFileCommand::Save, "TST"));

  // The file is exactly the record: tag, size = file length, zero, entries.
  const Bytes file = readFile(folder / "Bass.MOD");
  EXPECT_EQ(file, saved);
  ASSERT_GE(file.size(), 12u);
  EXPECT_EQ(StateRecord::getWord(file.data()), typeTag("MFT1"));
  EXPECT_EQ(StateRecord::getWord(file.data() + 4), file.size());
  EXPECT_EQ(StateRecord::getWord(file.data() + 8), 0u);
  EXPECT_TRUE(log.empty());  // a save changes nothing

  ASSERT_EQ(dialogs.requests.size(), 1u);
  const platform::FileChooser::Request& request = dialogs.requests[0];
  EXPECT_EQ(request.mode, platform::FileChooser::Mode::Save);
  EXPECT_EQ(request.title, "TST");
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, "TST Module Parameters");
  EXPECT_EQ(request.filters[0].patterns, std::vector<std::string>{"*.MOD"});
  EXPECT_EQ(request.defaultExtension, "MOD");
  EXPECT_EQ(request.ownerWindow, 0x3c00002u);
  // A successful save stores the folder, and the load further down starts from it.
  EXPECT_EQ(stored("Orbex_MOD_TST"), folder.path());

  // Without a reset the load would have nothing to restore; the reset itself logs full changes,
  // which is why the log is cleared after it.
  module.resetParameters();
  log.clear();
  dialogs.answers = {folder / "Bass.MOD"};
  ASSERT_TRUE(files.moduleFileCommand(&module, 1, ModuleFileCommand::Load, "TST"));
  EXPECT_EQ(module.record(1), saved);
  EXPECT_EQ(module.path(1), "/home/ann/Bass Line.fxp");
  EXPECT_EQ(dialogs.requests.back().mode, platform::FileChooser::Mode::Open);
  EXPECT_EQ(dialogs.requests.back().initialFolder, folder.path());
  // The values change and are announced between hold and release; the editor is refreshed only
  // once the audio side is free again.
  EXPECT_EQ(log, (std::vector<std::string>{"hold 1", "module changed 1", "values changed 1",
                                           "release", "refresh editor"}));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ModuleFilesTest, FailedLoadsChangeNothingAndAreNotReported) {
  module.setDistinctValues(0, "kept");
  const Bytes before = module.record(0);
  Bytes good = before;
  const uint32_t length = static_cast<uint32_t>(good.size());
  // Copies the good record and overwrites one word, so each case made with it has a single error.
  auto withWord = [&](size_t offset, uint32_t word) {
    Bytes bytes = good;
    StateRecord::putWord(bytes.data() + offset, word);
    return bytes;
  };
  // The byte order case turns the tag round: MFT1 is 4d 46 54 31, so 0x3154464d holds the same
  // bytes backwards. The size cases cover lengths that do not fit the file, and the last ones
  // files that end before the record does.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"another module's tag", withWord(0, typeTag("MFT2"))},
      {"tag in the wrong byte order", withWord(0, 0x3154464du)},
      {"size word one past the file", withWord(4, length + 1)},
      {"size word far past the file", withWord(4, 400000)},
      {"size word beyond any record", withWord(4, 0xffffffffu)},
      {"size word zero", withWord(4, 0)},
      {"tag only", Bytes(good.begin(), good.begin() + 4)},
      {"tag and half a size word", Bytes(good.begin(), good.begin() + 6)},
      {"record cut short", Bytes(good.begin(), good.end() - 1)},
      {"empty file", Bytes()},
  };
  // The files are made from distinct values while the module holds the defaults, so even a partly
  // applied record would be noticed.
  module.resetParameters();
  const Bytes reset = module.record(0);
  log.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(folder / "bad.MOD", c.bytes);
    EXPECT_FALSE(files.loadFile(&module, 0, (folder / "bad.MOD").c_str()));
    EXPECT_EQ(module.record(0), reset);
  }
  EXPECT_FALSE(files.loadFile(&module, 0, (folder / "missing.MOD").c_str()));
  EXPECT_FALSE(files.loadFile(&module, 0, folder.path().c_str()));  // a folder
  // The checks come before holdAudioForLoad(): a refused file must not interrupt the sound.
  EXPECT_TRUE(log.empty());  // no lock taken, no notification, no refresh
  EXPECT_TRUE(messages.shown.empty());
  // If both records were equal, the comparisons above would prove nothing.
  ASSERT_NE(before, reset);
}

TEST_F(ModuleFilesTest, ValuesTheRecordDoesNotHoldKeepTheirCurrentValues) {
  module.setDistinctValues(0, "/saved/path");
  Bytes saved = module.record(0);
  module.setDistinctValues(1, "/current/path");
  // Different from the 310 and 0 in the record, so the load has to change them.
  module.setValue(1, EveryKindModule::kVersion, 500);
  module.setValue(1, EveryKindModule::kOn, 1);

  // The first two entries only; the bytes after the record's size are not read.
  Bytes file(saved.begin(), saved.begin() + 12 + 2 * 4);
  StateRecord::putWord(file.data() + 4, static_cast<uint32_t>(file.size()));
  file.insert(file.end(), {0xde, 0xad, 0xbe, 0xef, 0x01});
  writeFile(folder / "short.MOD", file);
  ASSERT_TRUE(files.loadFile(&module, 1, (folder / "short.MOD").c_str()));
  EXPECT_EQ(module.value(1, EveryKindModule::kVersion), 310);
  EXPECT_EQ(module.value(1, EveryKindModule::kOn), 0);
  // The path entry lies past the cut, so instrument 1 keeps its own text and does not get the one
  // saved from instrument 0.
  EXPECT_EQ(module.path(1), "/current/path");
  EXPECT_EQ(module.value(1, EveryKindModule::kCutoff), 1234);

  // A size word below the header holds no entries: the load goes through and changes nothing.
  const Bytes current = module.record(1);
  // Size word 4 is less than the 12 header bytes and is accepted, unlike the size word 0 refused
  // in the previous test.
  file.resize(12);
  StateRecord::putWord(file.data() + 4, 4);
  writeFile(folder / "header.MOD", file);
  EXPECT_TRUE(files.loadFile(&module, 1, (folder / "header.MOD").c_str()));
  EXPECT_EQ(module.record(1), current);
}

TEST_F(ModuleFilesTest, CopyThenPasteRestoresEveryValueIncludingTexts) {
  module.setDistinctValues(0, "/home/ann/Tunings/just.tun");
  const Bytes copied = module.record(0);
  ASSERT_TRUE(files.moduleFileCommand(&module, 0, ModuleFileCommand::Copy, "TST"));
  module.resetParameters();
  module.setText(0, EveryKindModule::kPath, "changed since");
  log.clear();

  // The clipboard belongs to the process: another instance's module files paste it.
  std::vector<std::string> otherLog;
  // A log of its own shows that the pasting instance notifies its owner, while the one that copied
  // hears nothing.
  LoggingOwner otherOwner{otherLog};
  ModuleFiles otherInstance{otherOwner, "Orbex"};
  ASSERT_TRUE(otherInstance.moduleFileCommand(&module, 0, ModuleFileCommand::Paste, "TST"));
  EXPECT_EQ(module.record(0), copied);
  EXPECT_EQ(module.path(0), "/home/ann/Tunings/just.tun");
  // A paste notifies the instrument but does not call the module's full change.
  EXPECT_EQ(otherLog, (std::vector<std::string>{"values changed 0", "refresh editor"}));
  EXPECT_TRUE(log.empty());

  // Into another kind of module: refused, nothing changes.
  const Bytes untouched = other.record(0);
  // The record on the clipboard carries the tag MFT1 and this module has MFT2.
  EXPECT_FALSE(files.moduleFileCommand(&other, 0, ModuleFileCommand::Paste, "TS2"));
  EXPECT_EQ(other.record(0), untouched);
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(ModuleFilesTest, CopyIsRefusedAtTheClipboardSizeAndLeavesTheClipboardAsItWas) {
  module.setDistinctValues(0, "first");
  ASSERT_TRUE(files.copy(&module, 0));
  const Bytes copied = module.record(0);

  // A module whose record takes `bytes` exactly (every entry is a multiple of 4 bytes).
  struct Big {
    // Every further float adds 4 bytes, so a probe with one float gives the base size. If the
    // probe measured 100 bytes, 4000 would need 1 + 3900 / 4 = 976 floats.
    explicit Big(int32_t bytes) {
      EveryKindModule probe{"MFT3", log, 1};
      ParamTable* probeCell = nullptr;
      probe.buildTable(&probeCell, 1);
      const int32_t floats = 1 + (bytes - probe.table()->stateSize(0)) / 4;
      module = std::make_unique<EveryKindModule>("MFT3", log, floats);
      module->buildTable(&cell, 1);
    }
    std::vector<std::string> log;
    ParamTable* cell = nullptr;
    std::unique_ptr<EveryKindModule> module;
  };

  Big full(ModuleFiles::kClipboardSize);
  ASSERT_EQ(full.module->table()->stateSize(0), 4000);
  // The limit is exclusive: a record of 4000 bytes is refused and one of 3996 is accepted.
  EXPECT_FALSE(files.copy(full.module.get(), 0));
  module.resetParameters();
  EXPECT_TRUE(files.paste(&module, 0));  // the earlier record is still there
  EXPECT_EQ(module.record(0), copied);

  Big fits(ModuleFiles::kClipboardSize - 4);
  ASSERT_EQ(fits.module->table()->stateSize(0), 3996);
  const Bytes defaults = fits.module->record(0);
  EXPECT_TRUE(files.copy(fits.module.get(), 0));
  fits.module->table()->at(0, EveryKindModule::kTable).setFloatAt(3, 9.0f);
  EXPECT_TRUE(files.paste(fits.module.get(), 0));
  EXPECT_EQ(fits.module->record(0), defaults);
}

TEST_F(ModuleFilesTest, CancelledDialogsAndBadCommandsDoNothing) {
  module.setDistinctValues(0, "kept");
  const Bytes before = module.record(0);
  dialogs.answers = {"", ""};
  EXPECT_FALSE(files.moduleFileCommand(&module, 0, ModuleFileCommand::Load, "TST"));
  EXPECT_FALSE(files.moduleFileCommand(&module, 0, ModuleFileCommand::Save, "TST"));
  EXPECT_EQ(dialogs.requests.size(), 2u);
  EXPECT_FALSE(files.moduleFileCommand(&module, 0, static_cast<ModuleFileCommand>(5), "TST"));
  EXPECT_FALSE(files.moduleFileCommand(&module, 0, static_cast<ModuleFileCommand>(-1), "TST"));
  for (ModuleFileCommand command :
       {ModuleFileCommand::Load, ModuleFileCommand::Save, ModuleFileCommand::Copy,
        ModuleFileCommand::Paste, ModuleFileCommand::Reset})
    EXPECT_FALSE(files.moduleFileCommand(nullptr, 0, command, "TST"));
  EXPECT_EQ(dialogs.requests.size(), 2u);  // no dialog without a module
  EXPECT_EQ(module.record(0), before);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(std::filesystem::is_empty(folder.path()), true);
}

TEST_F(ModuleFilesTest, SaveOntoAnExistingFileAnsweredNoWritesNothing) {
  writeFile(folder / "old.MOD", {1, 2, 3});
  messages.answer = MessageDialog::Answer::No;
  dialogs.answers = {folder / "old.MOD"};
  EXPECT_FALSE(files.moduleFileCommand(&module, 0, ModuleFileCommand::Save, "TST"));
  EXPECT_EQ(readFile(folder / "old.MOD"), (Bytes{1, 2, 3}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "TST");
  // The folder is remembered only when a save goes through.
  EXPECT_EQ(stored("Orbex_MOD_TST"), "<missing>");

  EXPECT_FALSE(files.saveFile(&module, 0, (folder / "no such folder/x.MOD").c_str()));
}

TEST_F(ModuleFilesTest, ResetRestoresTheDefaultsOfEveryInstrument) {
  ParamTable* fresh = nullptr;
  std::vector<std::string> freshLog;
  // A second module with the same tag and its own table gives the records to compare with; the tag
  // is part of the record, so it has to be the same.
  EveryKindModule defaults{"MFT1", freshLog};
  defaults.buildTable(&fresh, 2);
  module.setDistinctValues(0, "a");
  module.setDistinctValues(1, "b");
  log.clear();
  // The command names instrument 1 but resets both. The log shows full module changes without a
  // hold on the audio side.
  EXPECT_TRUE(files.moduleFileCommand(&module, 1, ModuleFileCommand::Reset, "TST"));
  EXPECT_EQ(module.record(0), defaults.record(0));
  EXPECT_EQ(module.record(1), defaults.record(1));
  EXPECT_EQ(log,
            (std::vector<std::string>{"module changed 0", "module changed 1", "refresh editor"}));
}

TEST_F(ModuleFilesTest, DefaultDirectoryValueIsCreatedOnceWhenThePluginFolderIsKnown) {
  dialogs.answers = {""};
  // Even a cancelled command stores the default directory, but only if the plug-in folder is
  // known.
  files.moduleFileCommand(&module, 0, ModuleFileCommand::Load, "ECS");
  EXPECT_EQ(stored("OrbexMod_ECS"), "<missing>");  // folder unknown

  const std::string separator(1, platform::FileSystem::kSeparator);  // the system's own
  owner.directory = "/opt/vst/Orbex";
  dialogs.answers = {""};
  files.moduleFileCommand(&module, 0, ModuleFileCommand::Save, "ECS");
  EXPECT_EQ(stored("OrbexMod_ECS"), "/opt/vst/Orbex" + separator + "OrbexMod" + separator + "ECS");
  // The default lies under OrbexMod_ECS while the dialog uses Orbex_MOD_ECS, so its start folder
  // stays empty.
  EXPECT_EQ(dialogs.requests.back().initialFolder, "");  // the dialog keeps its own key

  RegistryStore().writeString("OrbexMod_ECS", "/chosen/by/user");
  // False means nothing was written: a value that exists already is kept.
  EXPECT_FALSE(files.ensureDefaultDirectory("ECS"));
  EXPECT_EQ(stored("OrbexMod_ECS"), "/chosen/by/user");

  // A directory that already ends in a separator gets no second one before OrbexMod.
  owner.directory = "/";
  EXPECT_TRUE(files.ensureDefaultDirectory("TUN"));
  EXPECT_EQ(stored("OrbexMod_TUN"), "/OrbexMod" + separator + "TUN");
}

}  // namespace
