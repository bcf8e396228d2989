/*
 * Checks the global settings through the table that buildTable() creates: limits and defaults of
 * the rows, the text shown for a value, the choice of list items, and the state record. Values are
 * stored as integers, and a row's kind and decimals decide how they are read and shown.
 * buildTable() has to run before a value is touched, so the fixture does it in its constructor,
 * and cases needing other counts build a table themselves. The record case writes one table out
 * and reads it into a second object to show that the record alone carries the settings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modules/StateRecord.h"
#include "modules/TypeTag.h"
#include "settings/GlobalSettings.h"

namespace {

// A global settings module with a table of its own.
class GlobalSettingsFixture : public ::testing::Test {
 protected:
  GlobalSettingsFixture() { settings.buildTable(&cell, 1); }

  // The set number is fixed at 0 because the global table has one set whatever count is asked for.
  std::string shown(int32_t index) {
    char out[64];
    settings.formatValue(0, index, out, sizeof out);
    return out;
  }

  ParamTable* cell = nullptr;
  GlobalSettings settings;
};

// Limits and defaults are the stored integers, before decimals are applied: Glo Tune's 4400 with
// one decimal stands for 440.0.
struct Row {
  int32_t index;
  const char* name;
  ParamKind kind;
  int32_t min, max, defaultValue, decimals;
};

TEST_F(GlobalSettingsFixture, TableRowsThatTheProgramReads) {
  const Row rows[] = {
      {GlobalSettings::kVersion, "Version", ParamKind::Numeric, 200, 9900, 200, 2},
      {GlobalSettings::kEditIns, "Edit Ins", ParamKind::Numeric, 0, 64, 0, 0},
      {GlobalSettings::kGloTune, "Glo Tune", ParamKind::Numeric, 4153, 4662, 4400, 1},
      {GlobalSettings::kVelCurve, "VelCurve", ParamKind::Numeric, 0, 9, 5, 0},
      {GlobalSettings::kStereoOuts, "Stereo Outs", ParamKind::Numeric, 0, 1, 1, 0},
      {GlobalSettings::kMonoOuts, "Mono Outs", ParamKind::Numeric, 0, 1, 0, 0},
      {GlobalSettings::kGenerationRange, "Generation Range", ParamKind::Numeric, 0, 100, 5, 2},
      {GlobalSettings::kEcsSavePath, "ECS Save Path", ParamKind::Text, 0, 0, 0, 0},
      {GlobalSettings::kEcsLoadPath, "ECS Load Path", ParamKind::Text, 0, 0, 0, 0},
      {GlobalSettings::kSynthEdited, "SynthEdited", ParamKind::OnOff, 0, 1, 0, 3},
      {GlobalSettings::kChoke, "Choke", ParamKind::OnOff, 0, 1, 1, 3},
      {GlobalSettings::kEditPage, "Edit Page", ParamKind::Numeric, 0, 99, 0, 0},
  };
  // The value is compared with the default as well, so a freshly built table must already hold its
  // defaults. The trace names the row when a check fails.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ParamInfo info;
    settings.info(0, row.index, info);
    EXPECT_STREQ(settings.namePtr(0, row.index), row.name);
    EXPECT_EQ(info.kind, static_cast<int32_t>(row.kind));
    EXPECT_EQ(info.min, row.min);
    EXPECT_EQ(info.max, row.max);
    EXPECT_EQ(info.defaultValue, row.defaultValue);
    EXPECT_EQ(settings.value(0, row.index), row.defaultValue);
    EXPECT_EQ(info.decimals, row.decimals);
  }
  EXPECT_STREQ(settings.namePtr(0, GlobalSettings::kPresetNotification),
               "Dummy for Save/Load Presets notification to host");
}

TEST(GlobalSettings, OneSetWhateverTheInstrumentCount) {
  GlobalSettings other;
  ParamTable* otherCell = nullptr;
  // Four instruments are asked for, yet a single set is expected, since these settings are shared
  // by all of them.
  other.buildTable(&otherCell, 4);
  EXPECT_EQ(other.typeTag(), typeTag("SYG0"));
  ASSERT_NE(otherCell, nullptr);
  EXPECT_EQ(otherCell->setCount(), 1);
  EXPECT_EQ(otherCell->paramCount(), GlobalSettings::kParamCount);
  // The total matches the record case below: 19 word entries, 3 lists and 4 texts make 26.
  EXPECT_EQ(GlobalSettings::kParamCount, 26);
}

TEST_F(GlobalSettingsFixture, GlobalTuneShows440AndStaysWithinItsRange) {
  EXPECT_EQ(shown(GlobalSettings::kGloTune), "440.0");
  EXPECT_FLOAT_EQ(settings.realValue(0, GlobalSettings::kGloTune), 440.0f);
  // Out of range input is clamped, not refused: 99999 becomes the maximum 4662, shown as 466.2.
  // The normalized 0 below lands on the minimum 4153, shown as 415.3.
  settings.setValue(0, GlobalSettings::kGloTune, 99999);
  EXPECT_EQ(shown(GlobalSettings::kGloTune), "466.2");
  settings.setNormalized(0, GlobalSettings::kGloTune, 0.0f);
  EXPECT_EQ(shown(GlobalSettings::kGloTune), "415.3");
}

TEST_F(GlobalSettingsFixture, GenerationRangeShowsWholePercentAndGivesAFraction) {
  EXPECT_EQ(shown(GlobalSettings::kGenerationRange), "5");
  // The stored 5 has two decimals, so the real value is 5 / 100 = 0.05, while the text above shows
  // the plain 5.
  EXPECT_FLOAT_EQ(settings.realValue(0, GlobalSettings::kGenerationRange), 0.05f);
  ParamInfo info;
  settings.info(0, GlobalSettings::kGenerationRange, info);
  EXPECT_FLOAT_EQ(info.curve, 4.0f);
}

TEST(GlobalSettings, OutputCountsRangeUpToTheOutputPairCount) {
  // The argument sets the upper limit of both output rows. The default of Stereo Outs stays 1 and
  // does not follow it, and a Mono Outs of 9 is clamped to 3.
  GlobalSettings settings(3);
  ParamTable* cell = nullptr;
  settings.buildTable(&cell);
  ParamInfo info;
  settings.info(0, GlobalSettings::kStereoOuts, info);
  EXPECT_EQ(info.max, 3);
  EXPECT_EQ(info.defaultValue, 1);
  settings.info(0, GlobalSettings::kMonoOuts, info);
  EXPECT_EQ(info.max, 3);
  settings.setValue(0, GlobalSettings::kMonoOuts, 9);
  EXPECT_EQ(settings.value(0, GlobalSettings::kMonoOuts), 3);
}

TEST_F(GlobalSettingsFixture, ListsSelectAndShowTheirItems) {
  EXPECT_EQ(shown(GlobalSettings::kKnobMovement), "Circular");
  // Items are given with their padding blanks: " Linear " fills the same eight characters as
  // "Circular".
  settings.setText(0, GlobalSettings::kKnobMovement, " Linear ");
  EXPECT_EQ(settings.value(0, GlobalSettings::kKnobMovement), 1);
  settings.setText(0, GlobalSettings::kRmInsMpd, "Tune ");
  EXPECT_EQ(settings.value(0, GlobalSettings::kRmInsMpd), 2);
  settings.setValue(0, GlobalSettings::kSampleDisplay, 1);
  EXPECT_EQ(shown(GlobalSettings::kSampleDisplay), "Norm");
}

TEST_F(GlobalSettingsFixture, KitNameShowsTheFileNameWithoutExtension) {
  // Both the folder and the extension are dropped, with backslashes taken as separators. The save
  // path below is a text too but is shown whole, so the shortening belongs to the kit name row.
  settings.setText(0, GlobalSettings::kKitNameDisplay, "D:\\kits\\drums.ds3");
  EXPECT_EQ(shown(GlobalSettings::kKitNameDisplay), "drums");
  settings.setText(0, GlobalSettings::kEcsSavePath, "/home/u/ecs");
  EXPECT_EQ(shown(GlobalSettings::kEcsSavePath), "/home/u/ecs");
}

TEST_F(GlobalSettingsFixture, RecordHasTheDesignedSizeAndRestoresEveryKind) {
  // 19 word entries, lists of widths 5, 8 and 4, four empty texts.
  EXPECT_EQ(cell->stateSize(0), 12 + 19 * 4 + (4 + 8) + (4 + 12) + (4 + 8) + 4 * (4 + 4));

  // Each value differs from its default, so a restore that did nothing could not pass.
  settings.setValue(0, GlobalSettings::kGloTune, 4321);
  settings.setText(0, GlobalSettings::kKnobMovement, " Linear ");
  settings.setText(0, GlobalSettings::kEcsLoadPath, "/music/controllers");
  settings.setValue(0, GlobalSettings::kChoke, 0);
  uint8_t record[1024];
  const int32_t size = cell->writeState(record, sizeof record, 0);
  // The size is asked for again after the edits, because the sum above holds only while the four
  // texts are empty.
  ASSERT_EQ(size, cell->stateSize(0));
  EXPECT_EQ(StateRecord::getWord(record), typeTag("SYG0"));

  // A separate object with its own table, so the values below can come only from the record.
  GlobalSettings restored;
  ParamTable* restoredCell = nullptr;
  restored.buildTable(&restoredCell);
  restoredCell->readState(record, size, 0);
  EXPECT_EQ(restored.value(0, GlobalSettings::kGloTune), 4321);
  EXPECT_EQ(restored.value(0, GlobalSettings::kKnobMovement), 1);
  EXPECT_EQ(restored.value(0, GlobalSettings::kChoke), 0);
  char text[64];
  restored.text(0, GlobalSettings::kEcsLoadPath, text, sizeof text);
  EXPECT_STREQ(text, "/music/controllers");
}

}  // namespace
