/*
 * Checks the parameter table that SynGloIns builds: its layout, the lookup of list items by text,
 * and the saving and restoring of its state. The fixture builds the table before each test, and
 * the tests then reach the same parameters either through the table or through the module's own
 * setters and getters. GoogleTest makes a new fixture for each test, so a value changed in one
 * test cannot reach the next. The first test relies on that, since it compares current values with
 * the expected defaults.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/voice/SynGloIns.h"

namespace {

class SynGloInsTest : public ::testing::Test {
 protected:
  void SetUp() override { module.buildTable(&table, 1); }
  const ParamDesc& at(int32_t index) const { return table->at(0, index); }
  // The list items compared here are up to 16 characters with their padding, so 32 bytes leave
  // room for the terminator. Returning the buffer copies it into the string before it goes out of
  // scope.
  std::string item(int32_t index) const {
    char text[32];
    at(index).itemText(text, sizeof text);
    return text;
  }

  ParamTable* table = nullptr;  // owned by the module
  SynGloIns module;
};

TEST_F(SynGloInsTest, TableMatchesTheDefinition) {
  const struct {
    // Null stands for a parameter without a name; the loop below tests for it.
    int32_t index;
    const char* name;
    ParamKind kind;
    int32_t min, max, defaultValue;
  } rows[] = {
      {SynGloIns::kUndefined, nullptr, ParamKind::None, 0, 0, 0},
      {SynGloIns::kProgramName, "PrgName", ParamKind::Text, 0, 0, 0},
      {SynGloIns::kMainVolume, "Main Vol.", ParamKind::Decibel, -91, 45, -30},
      {SynGloIns::kScaleCentre, "Scal.Centr", ParamKind::Note, 24, 108, 60},
      {SynGloIns::kModSource, "Mod.Source", ParamKind::List, -1, 17, -1},
      {SynGloIns::kModSource + 23, "Mod.Source", ParamKind::List, -1, 17, -1},
      {SynGloIns::kModAmount, "Mod.Amount", ParamKind::Numeric, -10000, 10000, 0},
      {SynGloIns::kModAmount + 23, "Mod.Amount", ParamKind::Numeric, -10000, 10000, 0},
      {SynGloIns::kModDestination, "Mod.Dest.", ParamKind::List, -1, 12, -1},
      {SynGloIns::kModDestination + 23, "Mod.Dest.", ParamKind::List, -1, 12, -1},
      {SynGloIns::kDmVolume, "DMVol", ParamKind::OnOff, 0, 1, 1},
      {SynGloIns::kDmVelocity, "DMVel", ParamKind::OnOff, 0, 1, 1},
      {SynGloIns::kDmWheel, "DMWh ", ParamKind::OnOff, 0, 1, 1},
      {SynGloIns::kPresetSavePath, "Preset Save Path", ParamKind::Text, 0, 0, 0},
      {SynGloIns::kPresetLoadPath, "Preset Load Path", ParamKind::Text, 0, 0, 0},
      {SynGloIns::kEnvDepth, "EnvDepth0", ParamKind::Numeric, 0, 100, 100},
      {SynGloIns::kPeToOsc0, "PE to Osc 0 On", ParamKind::OnOff, 0, 1, 0},
      {SynGloIns::kPeToOsc1, "PE to Osc 1 On", ParamKind::OnOff, 0, 1, 0},
      {SynGloIns::kGlideRetrigAmp, "Glide Retrig AmpEnv", ParamKind::OnOff, 0, 1, 0},
      {SynGloIns::kGlideRetrigFil, "Glide Retrig FilEnv", ParamKind::OnOff, 0, 1, 0},
      {SynGloIns::kDetune, "Detune", ParamKind::Numeric, 0, 1000, 0},
      {SynGloIns::kOscBalance, "Osc Bal", ParamKind::Numeric, 0, 100, 50},
      {SynGloIns::kExactness, "Exactness", ParamKind::Numeric, 90, 100, 100},
      {SynGloIns::kFilterType, "Fil Type", ParamKind::List, 0, 3, 0},
      {SynGloIns::kFilterInvert, "Fil Inv", ParamKind::OnOff, 0, 1, 0},
      {SynGloIns::kSpread, "Spread", ParamKind::Numeric, 0, 5000, 0},
      {SynGloIns::kLfo1Mono, "LFO 0 Mono ", ParamKind::OnOff, 0, 1, 0},
      {SynGloIns::kLfo2Mono, "LFO 1 Mono ", ParamKind::OnOff, 0, 1, 0},
      {SynGloIns::kLfo3Mono, "LFO 2 Mono ", ParamKind::OnOff, 0, 1, 0},
      {SynGloIns::kVoices, "Voices", ParamKind::List, 1, 13, 13},
  };
  // The rows cover 24 single parameters plus the first and last entry of three modulation blocks.
  // With 24 entries in each block that makes 24 + 3 * 24 = 96, so a new parameter has to change
  // this count too.
  EXPECT_EQ(table->paramCount(), 96);
  EXPECT_EQ(module.typeTag(), 0x53594732u);
  for (const auto& row : rows) {
    const ParamDesc& p = at(row.index);
    // An unnamed parameter must return a null pointer; an empty string would fail.
    if (row.name)
      EXPECT_STREQ(p.name(), row.name) << row.index;
    else
      EXPECT_EQ(p.name(), nullptr);
    EXPECT_EQ(p.kind(), row.kind) << row.index;
    EXPECT_EQ(p.min(), row.min) << row.index;
    EXPECT_EQ(p.max(), row.max) << row.index;
    // Reads the current value, not the stored default, to prove that building the table also
    // applies the defaults.
    EXPECT_EQ(p.value(), row.defaultValue) << row.index;
  }
  EXPECT_STREQ(at(SynGloIns::kDetune).unit(), "cent");
  EXPECT_STREQ(at(SynGloIns::kExactness).unit(), "%");
  EXPECT_FLOAT_EQ(at(SynGloIns::kDetune).curve(), 5.0f);
  EXPECT_FLOAT_EQ(at(SynGloIns::kSpread).curve(), 4.0f);
  EXPECT_EQ(at(SynGloIns::kModAmount).displayWidth(), 5);
  EXPECT_TRUE(at(SynGloIns::kVoices).hasFlag(ParamFlags::kInfinityAtMax));
  // Nothing has been set yet, so this is the gain of the default -30. The comparison allows only
  // float rounding: 0.5012, the gain of -6 dB, would fail.
  EXPECT_FLOAT_EQ(at(SynGloIns::kMainVolume).decibelGain(), 0.5f);
}

TEST_F(SynGloInsTest, ListItemsAreFoundByTheirText) {
  // Goes through the table because the fixture's at() returns a const reference, which cannot
  // select an item.
  ParamDesc& source = table->at(0, SynGloIns::kModSource);
  // The default -1 has an item text of its own, and the padding spaces are part of it.
  EXPECT_EQ(item(SynGloIns::kModSource), "      - - -     ");
  source.selectByText("LFO 1           ");
  EXPECT_EQ(source.value(), SynGloIns::kLfo1Source);
  source.selectByText("Constant        ");
  EXPECT_EQ(source.value(), SynGloIns::kConstantSource);
  ParamDesc& destination = table->at(0, SynGloIns::kModDestination + 1);
  destination.selectByText("LFO 1 Speed     ");
  EXPECT_EQ(destination.value(), SynGloIns::kLfo1Speed);
  ParamDesc& filterType = table->at(0, SynGloIns::kFilterType);
  filterType.selectByText("HP12");
  EXPECT_EQ(filterType.value(), 3);
  // An older voice-count list stays readable: " 1  " is "mono", "all " is "all".
  ParamDesc& voices = table->at(0, SynGloIns::kVoices);
  voices.selectByText(" 1  ");
  EXPECT_EQ(voices.value(), 1);
  EXPECT_EQ(item(SynGloIns::kVoices), "mono");
  // The digit sits one column further right than in " 1  ", and both must be found.
  voices.selectByText("  7 ");
  EXPECT_EQ(voices.value(), 7);
  voices.selectByText("all ");
  EXPECT_EQ(voices.value(), 13);
}

TEST_F(SynGloInsTest, StateRecordRoundTrips) {
  module.setText(0, SynGloIns::kProgramName, "Warm Pad");
  module.setValue(0, SynGloIns::kModSource + 2, SynGloIns::kVelocity);
  module.setValue(0, SynGloIns::kModAmount + 2, -2500);
  module.setValue(0, SynGloIns::kVoices, 1);
  // Sized after the values are set, so the record fits the state as it is now, program name
  // included.
  std::vector<uint8_t> record(static_cast<size_t>(table->stateSize(0)));
  ASSERT_EQ(table->writeState(record.data(), record.size(), 0), table->stateSize(0));
  table->resetCopy(0);
  // Shows that the reset took effect: voices went from 1 back to the default 13. Without it, the
  // checks after readState could pass on values that were never cleared.
  EXPECT_EQ(module.value(0, SynGloIns::kVoices), 13);
  table->readState(record.data(), static_cast<int32_t>(record.size()), 0);
  char name[64];
  module.text(0, SynGloIns::kProgramName, name, sizeof name);
  EXPECT_STREQ(name, "Warm Pad");
  EXPECT_EQ(module.value(0, SynGloIns::kModSource + 2), SynGloIns::kVelocity);
  // The amount is stored as an integer up to 10000 either way and read as a fraction: -2500 /
  // 10000 = -0.25.
  EXPECT_FLOAT_EQ(module.realValue(0, SynGloIns::kModAmount + 2), -0.25f);
  EXPECT_EQ(module.value(0, SynGloIns::kVoices), 1);
}

}  // namespace
