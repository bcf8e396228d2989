// The host parameter layer of the product, driven in this process through the binary interface
// and the editor's operations: linked refreshes, the editor's automated sets, stepping,
// "Glo Tune", randomizing, text entries and their files, commands, instruments, mute and solo.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RecordingEditor.h"
#include "TestPlugin.h"
#include "platform/MessageDialog.h"
#include "platform/ScratchFolder.h"
#include "plugin/HostParameterTable.h"
#include "plugin/OrbexPlugin.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

using Table = HostParameterTable;
using plugintest::RecordingEditor;

// Takes the place of the real message dialog, so a test never waits for a click. Each box is kept
// as "caption|text" and answered with Ok at once.
struct RecordingBoxes : platform::MessageDialog {
  Answer present(const std::string& caption, const std::string& text, Kind) override {
    boxes.push_back(caption + "|" + text);
    return Answer::Ok;
  }
  std::vector<std::string> boxes;
};

// Runs the product in the test rig with a recording editor attached. Both the editor's and the
// host's records are cleared after the start, so the tests count only what they cause themselves.
class HostParameters : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.start()) << rig.error();
    plugin = rig.object();
    plugin->setParameterEditor(&editor);
    editor.clear();
    rig.host().clearRecords();
  }
  void TearDown() override {
    // The editor is declared after the rig and therefore destroyed first, so the plug-in must let
    // go of the pointer here. TearDown also runs when SetUp failed at its assertion, and then
    // `plugin` is still null.
    if (plugin) plugin->setParameterEditor(nullptr);
  }
  VstPlugin& vst() { return rig.plugin(); }
  std::string display(int32_t entry, int32_t length = 320) {
    // Eight spare bytes past the stated length keep a small overrun inside the vector, and the '#'
    // filling makes bytes the call left unwritten visible in the result.
    std::vector<char> text(static_cast<size_t>(length) + 8, '#');
    plugin->getParameterDisplay(entry, text.data(), length);
    return text.data();
  }
  std::string text(int32_t entry) {
    char buffer[320];
    plugin->getParameterText(entry, buffer, sizeof buffer);
    return buffer;
  }
  // A snapshot of the whole table, so a test can show that nothing besides the intended entries
  // moved.
  std::vector<int32_t> allValues() {
    std::vector<int32_t> values;
    for (int32_t k = 0; k < Table::kSize; ++k) values.push_back(plugin->getParameterValue(k));
    return values;
  }

  testsupport::ScratchConfig config;
  testsupport::PluginRig rig{testsupport::RigOptions::inProcess()};
  OrbexPlugin* plugin = nullptr;
  RecordingEditor editor;
};

TEST_F(HostParameters, EntriesOfOneModuleParameterAndTheLoadCommandRefreshTogether) {
  // A link list names the other entries to refresh, not the entry itself, and ends with -1. Links
  // may run one way: the load command refreshes the file path, but the path's own list is empty.
  const HostParamLinks* links = plugin->hostParameterLinks(Table::kChorusWet);
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->entries[0], Table::kChorusWetMirror);
  EXPECT_EQ(links->entries[1], -1);
  EXPECT_EQ(plugin->hostParameterLinks(Table::kTunLoadCommand)->entries[0], Table::kTunFilePath);
  EXPECT_EQ(plugin->hostParameterLinks(Table::kTunFilePath)->entries[0], -1);

  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<int32_t> heard;
  };
  // Each change is expected to be heard for its own entry and the linked ones: chorus wet is 54
  // and brings 96 along, spread 53 brings 95, and the cutoff, without links, is heard alone.
  const Case cases[] = {
      {"chorus wet", [&] { vst().setParameter(Table::kChorusWet, 0.3f); }, {54, 96}},
      {"spread", [&] { vst().setParameter(Table::kSpread, 0.2f); }, {53, 95}},
      {"cutoff", [&] { vst().setParameter(11, 0.5f); }, {11}},
      {"load command",
       [&] { plugin->setParameterText(Table::kTunLoadCommand, "none.tun"); },
       {70, 71}},
  };
  for (const Case& c : cases) {
    // The recorder accumulates, so without this each case would also see the tags of the cases
    // before it.
    editor.clear();
    c.change();
    EXPECT_EQ(editor.tags(), c.heard) << c.what;
  }
  // The mirrors read what their entries hold.
  EXPECT_FLOAT_EQ(vst().getParameter(Table::kChorusWetMirror), vst().getParameter(54));
  EXPECT_FLOAT_EQ(vst().getParameter(Table::kSpreadMirror), vst().getParameter(53));
}

TEST_F(HostParameters, ReadOnlyAndEmptyEntriesIgnoreTheHost) {
  const std::vector<int32_t> before = allValues();
  const std::string path = text(Table::kTunFilePath);
  // The mirrors 95 and 96 are in this list too: they follow their partner entries but take no
  // value from the host directly.
  for (int32_t entry : {61, 60, 70, 95, 96, 86}) vst().setParameter(entry, 0.77f);
  EXPECT_EQ(allValues(), before);
  EXPECT_EQ(text(Table::kTunFilePath), path);
  EXPECT_TRUE(editor.tags().empty());
  // An ignored write must not mark the sound as edited either.
  EXPECT_EQ(plugin->globalSettings().value(0, GlobalSettings::kSynthEdited), 0);

  // An entry without module: label and display "-", value 0, Dummy's definition.
  char label[32] = "?";
  plugin->getParameterLabel(61, label);
  EXPECT_STREQ(label, "-");
  EXPECT_EQ(display(61), "-");
  EXPECT_EQ(vst().getParameter(61), 0.0f);
  ParamInfo info;
  plugin->getParameterInfo(61, info);
  EXPECT_EQ(info.kind, static_cast<int32_t>(ParamKind::OnOff));

  // A write that does reach a module marks the sound edited.
  vst().setParameter(44, 0.5f);
  EXPECT_EQ(plugin->globalSettings().value(0, GlobalSettings::kSynthEdited), 1);
}

TEST_F(HostParameters, TheEditorsAutomatedSetTellsTheHostOnlyOfVisibleEntries) {
  plugin->setParameterAutomated(44, 0.5f);
  plugin->setParameterAutomated(Table::kGloTune, 1.0f);
  plugin->setParameterAutomated(Table::kKnobMovement, 0.0f);
  // All three sets take effect in the plug-in, as the checks below show, but "Glo Tune" and the
  // knob movement entry are hidden from the host, so only entry 44 is announced.
  const std::vector<AutomateCall> calls = rig.host().automateCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, 44);
  EXPECT_FLOAT_EQ(calls[0].value, 0.5f);
  EXPECT_FLOAT_EQ(vst().getParameter(44), 0.5f);
  EXPECT_EQ(plugin->getParameterValue(Table::kGloTune), 4662);
  EXPECT_EQ(plugin->systemGlobal().value(0, SysGlo::kKnobMovement), 0);
}

TEST_F(HostParameters, StepParameterMovesExactlyOneWholeValue) {
  struct Case {
    int32_t entry;
    int32_t start;
  };
  // Lists (waveform, footage, filter type, note values, glide mode, voices), curved times and
  // frequencies, a level, and hidden entries.
  const Case cases[] = {{0, 5},
                        {4, 0},
                        {10, 1},
                        {37, 4},
                        {46, 2},
                        {52, 7},
                        {15, 5000},
                        {11, 800},
                        {31, 1234},
                        {44, -30},
                        {Table::kGloTune, 4400},
                        {Table::kPitchBendAmount, 2}};
  // Each start value needs a neighbour on both sides, because the steps go one up and then two
  // down. Entry 4 starts at 0 and is expected to reach -1, so its range extends below zero.
  for (const Case& c : cases) {
    plugin->setParameterValue(c.entry, c.start);
    // Stops early if the start value was clamped or rounded, since the step checks would then
    // compare against the wrong number.
    ASSERT_EQ(plugin->getParameterValue(c.entry), c.start) << c.entry;
    plugin->stepParameter(c.entry, +1);
    EXPECT_EQ(plugin->getParameterValue(c.entry), c.start + 1) << c.entry;
    plugin->stepParameter(c.entry, -1);
    plugin->stepParameter(c.entry, -1);
    EXPECT_EQ(plugin->getParameterValue(c.entry), c.start - 1) << c.entry;
  }
  // At the end of its range a step stays there.
  plugin->setParameterValue(0, 29);
  // Entry 0 has 30 waveforms, 0 to 29, so this step has nowhere to go.
  plugin->stepParameter(0, +1);
  EXPECT_EQ(plugin->getParameterValue(0), 29);
  // Visible entries were automated (three steps each, plus the one at the end), hidden not.
  EXPECT_EQ(rig.host().automateCalls().size(), 10u * 3u + 1u);
}

TEST_F(HostParameters, DisplaysFollowTheEditorsLength) {
  plugin->setParameterValue(0, WavetableOscillator::kSawtooth);
  EXPECT_EQ(display(0), "Sawtooth");
  // The length includes the terminator: 8 leaves room for seven characters.
  EXPECT_EQ(display(0, 8), "Sawtoot");
  char host[64];
  // The filling tells a zero written by the call from a byte it never touched. "Sawtooth" ends at
  // index 8, so the zero expected at index 22 must come from the call as well.
  std::fill(std::begin(host), std::end(host), '#');
  plugin->getParameterDisplay(0, host);
  EXPECT_STREQ(host, "Sawtooth");
  EXPECT_EQ(host[22], '\0');  // the host form fills 23 bytes
  EXPECT_EQ(host[23], '#');
}

TEST_F(HostParameters, GloTuneAt4400GivesATuneOffsetOfExactlyZero) {
  vst().setParameter(Table::kGloTune, 1.0f);
  EXPECT_EQ(plugin->getParameterValue(Table::kGloTune), 4662);
  // 466.2 Hz is a semitone above 440 Hz within rounding: 1/48 in pitch units.
  EXPECT_NEAR(plugin->globalPitchOffset(), 1.0 / 48.0, 1e-4);
  // Inverts the scaling of the range 4153 to 4662: 247 / 509 is about 0.4853, which has to round
  // back to exactly 4400.
  vst().setParameter(Table::kGloTune, (4400.0f - 4153.0f) / (4662.0f - 4153.0f));
  EXPECT_EQ(plugin->getParameterValue(Table::kGloTune), 4400);
  // Compared for equality on purpose: at the reference pitch not even a rounding remainder may
  // detune the sound.
  EXPECT_EQ(plugin->globalPitchOffset(), 0.0f);
}

TEST_F(HostParameters, RandomizeWithGenerationRangeZeroChangesNothing) {
  // A fixed seed makes the random draws, and so the count of changed entries at the end, the same
  // on each run.
  plugin->random().seed(11);
  plugin->setParameterValue(Table::kGenerationRange, 0);
  const std::vector<int32_t> before = allValues();
  EXPECT_TRUE(plugin->command(50, -1, 0, nullptr));
  EXPECT_EQ(allValues(), before);
  // The editor is refreshed in full even though no value changed.
  EXPECT_EQ(editor.fullRefreshes(), 1);

  // The full range moves the listed entries and nothing else.
  plugin->setParameterValue(Table::kGenerationRange, 100);
  // Taken anew after the range was set, because the generation range is itself an entry of the
  // table and has just gone from 0 to 100.
  const std::vector<int32_t> ranged = allValues();
  plugin->command(50, -1, 0, nullptr);
  const std::vector<int32_t> after = allValues();
  // Turns the list of randomized entries into one flag per entry, so the loop can hold all the
  // others to their old value.
  std::vector<bool> listed(Table::kSize, false);
  for (int32_t i = 0; i < Table::kRandomizedEntryCount; ++i)
    listed[static_cast<size_t>(Table::kRandomizedEntries[i])] = true;
  int changed = 0;
  for (int32_t k = 0; k < Table::kSize; ++k) {
    const size_t at = static_cast<size_t>(k);
    if (listed[at]) {
      changed += after[at] != ranged[at] ? 1 : 0;
    } else {
      EXPECT_EQ(after[at], ranged[at]) << k;
    }
  }
  // A draw may land on the value an entry already had, so only more than half of the listed
  // entries are required to differ.
  EXPECT_GT(changed, Table::kRandomizedEntryCount / 2);
}

// A path a chunk or program restored must never make the plug-in load or write a file: only
// the editor's (the user's) explicit text does.
TEST_F(HostParameters, TextEntriesActOnFilesOnlyThroughSetParameterText) {
  RecordingBoxes boxes;
  // Routes message boxes to the recorder for the rest of this test.
  platform::MessageDialog::ScopedOverride useBoxes(boxes);
  testing_support::ScratchFolder folder;
  const std::string saved = folder / "stored.fxp";
  const std::string missing = folder / "missing.fxp";
  InstrumentSettings& settings = plugin->instrumentSettings();
  // setText on the module only stores the path, as restored data would; no reaction has run yet.
  // The load path names a file that does not exist, so an unwanted load would show up as an error
  // box.
  settings.setText(0, InstrumentSettings::kPresetSavePath, saved.c_str());
  settings.setText(0, InstrumentSettings::kPresetLoadPath, missing.c_str());
  // A TUN load command as stored data would bring it, planted without notification.
  plugin->tuning().table()->at(0, TuningModule::kLoadCommand).setText("stored.tun");
  const std::string tuningPath = text(Table::kTunFilePath);

  // A host can move text entries like any other. Positions at both ends and in between must
  // neither start a file operation nor alter the stored texts.
  for (float position : {0.0f, 0.4f, 1.0f})
    for (int32_t entry : {Table::kPresetLoadPath, Table::kPresetSavePath, Table::kTunLoadCommand,
                          Table::kProgramName})
      vst().setParameter(entry, position);
  // Calls the reaction directly, as a notification after restored data would: for these paths it
  // must leave the disk alone.
  plugin->parameterChanged(0, &settings, InstrumentSettings::kPresetSavePath);
  plugin->parameterChanged(0, &settings, InstrumentSettings::kPresetLoadPath);
  EXPECT_FALSE(std::filesystem::exists(saved));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(text(Table::kTunFilePath), tuningPath);
  EXPECT_EQ(text(Table::kPresetSavePath), saved);

  // The user's own text acts: save, a failed load says so, a good load is silent.
  plugin->setParameterText(Table::kPresetSavePath, saved.c_str());
  EXPECT_TRUE(std::filesystem::exists(saved));
  plugin->setParameterText(Table::kPresetLoadPath, missing.c_str());
  EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Load Error|This preset could not be loaded!"});
  plugin->setParameterText(Table::kPresetLoadPath, saved.c_str());
  // Still the one box from the failed load.
  EXPECT_EQ(boxes.boxes.size(), 1u);
  // One refresh for each of the three texts set by the user: 84 twice for the two loads and 85 for
  // the save. The editor was not cleared in between, so the host's positions and the direct
  // reactions above caused none.
  EXPECT_EQ(editor.tags(), (std::vector<int32_t>{84, 84, 85}));
}

TEST_F(HostParameters, CommandsAnswerTrueForTheKnownCodesAndRefreshTheEditor) {
  EXPECT_TRUE(plugin->command(51, -1, 0, nullptr));
  EXPECT_EQ(editor.pageToggles(), 1);
  for (int32_t code : {61, 62, 15, 16}) EXPECT_TRUE(plugin->command(code, -1, 0, nullptr)) << code;
  EXPECT_FALSE(plugin->command(99, -1, 0, nullptr));
  // Six commands were sent, five known ones and the refused 99, and the count covers all six.
  EXPECT_EQ(editor.fullRefreshes(), 6);
}

TEST(HostParametersOrion, SetParameterWaitsForTheFirstRenderedBlock) {
  testsupport::ScratchConfig config;
  testsupport::PluginRig rig(testsupport::RigOptions::inProcess());
  // Has to be in place before start(), since the host kind is already checked right after it.
  rig.host().productString = "Orion 7.0";
  ASSERT_TRUE(rig.start());
  ASSERT_EQ(rig.object()->hostKind(), 3);
  const float before = rig.plugin().getParameter(44);
  rig.plugin().setParameter(44, 1.0f);
  // Until a block has been rendered, a set from this host has no effect on the value; the same
  // call after render() goes through.
  EXPECT_EQ(rig.plugin().getParameter(44), before);
  rig.render(512);
  rig.plugin().setParameter(44, 1.0f);
  EXPECT_EQ(rig.plugin().getParameter(44), 1.0f);
}

// Without a successful open the calls must still answer: fixed placeholder texts for name, label
// and display, a set that is ignored, and the value 0.
TEST(HostParametersUnopened, AnObjectThatCannotOpenAnswersAsUninitialized) {
  testsupport::ScratchConfig config;
  plugintest::Hosted<> hosted;
  PluginSetup setup = plugintest::productSetup();
  setup.instrumentCount = 0;  // refused: the object never opens
  hosted.make(setup);
  char text[32];
  hosted->getParameterName(0, text);
  EXPECT_STREQ(text, "uninitialized");
  hosted->getParameterLabel(0, text);
  EXPECT_STREQ(text, "---");
  hosted->getParameterDisplay(0, text);
  EXPECT_STREQ(text, "---");
  hosted->setParameter(0, 1.0f);
  EXPECT_EQ(hosted->getParameter(0), 0.0f);
}

// ---- Instruments, mute and solo, on a framework object with three instruments ----

class ThreeInstruments : public plugintest::TestPlugin {
 public:
  // Static because it supplies the base class constructor's argument, before any part of this
  // object exists.
  static PluginSetup setup() {
    PluginSetup s = plugintest::productSetup();
    s.instrumentCount = 3;
    return s;
  }
  ThreeInstruments() : TestPlugin(setup()) {}
  // The framework's reactions, not the recording of TestPlugin.
  void parameterChanged(int32_t instrument, ModuleBase* module, int32_t parameter) override {
    // Names PluginBase explicitly to skip the override in TestPlugin, which lies between the two
    // classes.
    PluginBase::parameterChanged(instrument, module, parameter);
  }
};

// Drives the framework's reactions for three instruments on a resumed object and reads one setting
// across all of them with column().
class InstrumentBookkeeping : public ::testing::Test {
 protected:
  void SetUp() override {
    hosted.make();
    hosted->resume();
  }
  InstrumentSettings& settings() { return hosted->instrumentSettings(); }
  // Storing a value does not trigger anything here, so the reaction is called by hand afterwards,
  // with the value already in place for it to read.
  void set(int32_t instrument, int32_t which, int32_t on) {
    settings().setValue(instrument, which, on);
    hosted->parameterChanged(instrument, &settings(), which);
  }
  std::vector<int32_t> column(int32_t which) {
    std::vector<int32_t> values;
    for (int32_t i = 0; i < 3; ++i) values.push_back(settings().value(i, which));
    return values;
  }
  testsupport::ScratchConfig config;
  plugintest::Hosted<ThreeInstruments> hosted;
};

TEST_F(InstrumentBookkeeping, SelectingAnInstrumentMarksItEditedAndSetsTheProgram) {
  // Stored before the selection, so that getProgram() returning 5 shows the selection taking over
  // the instrument's program.
  settings().setValue(2, InstrumentSettings::kProgram, 5);
  hosted->selectInstrument(2);
  EXPECT_EQ(hosted->currentInstrument(), 2);
  EXPECT_EQ(hosted->globalSettings().value(0, GlobalSettings::kEditIns), 2);
  EXPECT_EQ(hosted->getProgram(), 5);
  EXPECT_EQ(column(InstrumentSettings::kEdited), (std::vector<int32_t>{0, 0, 1}));
  // Index 9 is clamped to 2, which is already selected.
  hosted->selectInstrument(9);  // clamped to the last: no change
  EXPECT_EQ(hosted->currentInstrument(), 2);
  // "Edit Ins" selects through the reaction.
  hosted->globalSettings().setValue(0, GlobalSettings::kEditIns, 1);
  // The stored value alone does not select; this reaction does.
  hosted->parameterChanged(0, &hosted->globalSettings(), GlobalSettings::kEditIns);
  EXPECT_EQ(hosted->currentInstrument(), 1);
}

TEST_F(InstrumentBookkeeping, SoloMutesTheOthersAndTheUsersMutesComeBack) {
  using S = InstrumentSettings;
  set(1, S::kMute, 1);  // the user's own mute, kept through the solos
  struct Step {
    const char* what;
    int32_t instrument, which, on;
    std::vector<int32_t> mutes, solos;
  };
  // The steps build on each other, starting from mutes {0, 1, 0}. A solo mutes the instruments
  // that are not soloed, and muting a soloed one ends its solo. When the last solo goes, the mutes
  // return to {0, 1, 0}, so the mute given to 0 during the solo is not kept. Unmuting 1 while 0 is
  // soloed adds 1 to the solos, giving {1, 1, 0}, and only 2 stays muted.
  const Step steps[] = {
      {"solo 0", 0, S::kSolo, 1, {0, 1, 1}, {1, 0, 0}},
      {"solo 2 too", 2, S::kSolo, 1, {0, 1, 0}, {1, 0, 1}},
      {"mute a soloed 0", 0, S::kMute, 1, {1, 1, 0}, {0, 0, 1}},
      {"last solo off", 2, S::kSolo, 0, {0, 1, 0}, {0, 0, 0}},
      {"solo 0 again", 0, S::kSolo, 1, {0, 1, 1}, {1, 0, 0}},
      {"unmute 1 while 0 is soloed", 1, S::kMute, 0, {0, 0, 1}, {1, 1, 0}},
  };
  for (const Step& step : steps) {
    set(step.instrument, step.which, step.on);
    // Both columns are compared after each step, since a change to one setting can rewrite the
    // other for all three instruments.
    EXPECT_EQ(column(S::kMute), step.mutes) << step.what;
    EXPECT_EQ(column(S::kSolo), step.solos) << step.what;
  }
}

}  // namespace
