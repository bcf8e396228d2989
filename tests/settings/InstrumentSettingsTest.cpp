/*
 * Checks the settings kept for each instrument: one table holds a set per instrument, and a call
 * names the instrument first and the entry second. The cases cover limits and defaults, clamping,
 * the texts of channels and lists, the byte layout of a record, and the separation of the sets. As
 * with the global settings, buildTable() must come first, and its count fixes how many sets there
 * are. Records are written from one set and can be read into another.
 */
#include <gtest/gtest.h>

#include <string>

#include "modules/StateRecord.h"
#include "modules/TypeTag.h"
#include "settings/InstrumentSettings.h"

namespace {

class InstrumentSettingsFixture : public ::testing::Test {
 protected:
  // Three sets let a case copy from set 1 to set 2 and still have set 0 as an untouched witness.
  static constexpr int32_t kInstruments = 3;
  InstrumentSettingsFixture() { settings.buildTable(&cell, kInstruments); }

  std::string shown(int32_t instrument, int32_t index) {
    char out[64];
    settings.formatValue(instrument, index, out, sizeof out);
    return out;
  }

  ParamTable* cell = nullptr;
  InstrumentSettings settings;  // 128 programs, one output pair
};

struct Row {
  int32_t index;
  const char* name;
  ParamKind kind;
  int32_t min, max, defaultValue;
};

// Upper limits that come from a count are one less than it: 128 programs end at 127, and a single
// output pair leaves Output with 0 alone.
TEST_F(InstrumentSettingsFixture, TableRowsThatTheProgramReads) {
  const Row rows[] = {
      {InstrumentSettings::kVersion, "Version", ParamKind::Numeric, 200, 9900, 200},
      {InstrumentSettings::kProgram, "Program", ParamKind::Numeric, 0, 127, 0},
      {InstrumentSettings::kOutput, "Output", ParamKind::Numeric, 0, 0, 0},
      {InstrumentSettings::kMute, "Mute", ParamKind::OnOff, 0, 1, 0},
      {InstrumentSettings::kSolo, "Solo", ParamKind::OnOff, 0, 1, 0},
      {InstrumentSettings::kNotesOn, "NotesOn", ParamKind::Numeric, 0, 8, 0},
      {InstrumentSettings::kChoke, "Choke", ParamKind::List, 0, 8, 0},
      {InstrumentSettings::kInsChIdx, "InsChIdx", ParamKind::MidiChannel, 0, 16, 16},
      {InstrumentSettings::kPitchBendAmount, "Pitch Bend Amount", ParamKind::Numeric, 0, 24, 2},
      {InstrumentSettings::kUnusedList, "Unused", ParamKind::List, 1, 9, 9},
      {InstrumentSettings::kTrigger, "Trigger", ParamKind::Note, 0, 127, 36},
      {InstrumentSettings::kBank, "Bank", ParamKind::Numeric, 0, 127, 0},
      {InstrumentSettings::kNoteLo, "Note Lo", ParamKind::Numeric, 0, 127, 0},
      {InstrumentSettings::kNoteHi, "Note Hi", ParamKind::Numeric, 0, 127, 127},
      {InstrumentSettings::kVeloLo, "Velo Lo", ParamKind::Numeric, 0, 127, 0},
      {InstrumentSettings::kVeloHi, "Velo Hi", ParamKind::Numeric, 0, 127, 127},
      {InstrumentSettings::kNoteFade, "Note Fade", ParamKind::Numeric, -127, 127, 0},
      {InstrumentSettings::kVeloFade, "Velo Fade", ParamKind::Numeric, -127, 127, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ParamInfo info;
    // Limits and values are read from the last set, which shows that the defaults reach beyond the
    // first instrument.
    settings.info(kInstruments - 1, row.index, info);
    EXPECT_STREQ(settings.namePtr(0, row.index), row.name);
    EXPECT_EQ(info.kind, static_cast<int32_t>(row.kind));
    EXPECT_EQ(info.min, row.min);
    EXPECT_EQ(info.max, row.max);
    EXPECT_EQ(info.defaultValue, row.defaultValue);
    EXPECT_EQ(settings.value(kInstruments - 1, row.index), row.defaultValue);
  }
  char unit[kParamNameSize];
  settings.unit(0, InstrumentSettings::kPitchBendAmount, unit);
  EXPECT_STREQ(unit, "semitones");
  // This index has no kind, so it is checked here and not in the rows, yet it counts among the 25
  // entries and takes up room in the record.
  EXPECT_EQ(cell->at(0, InstrumentSettings::kUndefined).kind(), ParamKind::None);
  EXPECT_EQ(settings.typeTag(), typeTag("SYG1"));
  EXPECT_EQ(cell->setCount(), kInstruments);
  EXPECT_EQ(cell->paramCount(), 25);
}

TEST(InstrumentSettings, ProgramAndOutputRangesFollowTheCounts) {
  // With 64 programs and 4 output pairs the highest values are 63 and 3, so 100 and 9 are clamped
  // to those, and -1 rises to 0.
  InstrumentSettings settings(64, 4);
  ParamTable* cell = nullptr;
  settings.buildTable(&cell, 1);
  settings.setValue(0, InstrumentSettings::kProgram, 100);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kProgram), 63);
  settings.setValue(0, InstrumentSettings::kOutput, 9);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kOutput), 3);
  settings.setValue(0, InstrumentSettings::kOutput, -1);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kOutput), 0);
}

TEST_F(InstrumentSettingsFixture, ReceiveChannelShowsAllAtSixteen) {
  EXPECT_EQ(shown(0, InstrumentSettings::kInsChIdx), "all");
  // Channels are stored from 0 and shown from 1 with two digits, so 0 reads "01". The value 16,
  // one past the last channel, stands for all, and 17 is clamped to it.
  settings.setValue(0, InstrumentSettings::kInsChIdx, 0);
  EXPECT_EQ(shown(0, InstrumentSettings::kInsChIdx), "01");
  settings.setValue(0, InstrumentSettings::kInsChIdx, 17);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kInsChIdx), 16);
  // This row is a list, not a channel: its "all" is the item at its default, 9.
  EXPECT_EQ(shown(0, InstrumentSettings::kUnusedList), "all");
}

TEST_F(InstrumentSettingsFixture, ChokeReadsItemsOfTheOlderList) {
  struct Case {
    const char* stored;
    int32_t expected;
  };
  // Different spellings can lead to the same item: "nxt" and "N  " both select 3. The blanks are
  // part of the stored text, as in "4  " and " 5 ".
  const Case cases[] = {{"nxt", 3}, {"X  ", 1}, {"N  ", 3}, {"4  ", 7}, {" 5 ", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // An unknown text leaves the item unchanged, so without this reset a failed match could pass
    // on the result of the case before.
    settings.setValue(0, InstrumentSettings::kChoke, 0);
    settings.setText(0, InstrumentSettings::kChoke, c.stored);
    EXPECT_EQ(settings.value(0, InstrumentSettings::kChoke), c.expected);
  }
  // The loop ended on item 8, which is also the starting point for the unknown text below.
  EXPECT_EQ(shown(0, InstrumentSettings::kChoke), " 5 ");
  // A text of neither list leaves the item as it was.
  settings.setText(0, InstrumentSettings::kChoke, "zz ");
  EXPECT_EQ(settings.value(0, InstrumentSettings::kChoke), 8);
}

TEST_F(InstrumentSettingsFixture, NoteLimitsMayCross) {
  // Each limit is clamped to its own 0 to 127 only. The low limit may end up above the high one,
  // 100 against 50, and neither setter moves the other, so code that reads the pair cannot count
  // on their order.
  settings.setValue(0, InstrumentSettings::kNoteHi, 50);
  settings.setValue(0, InstrumentSettings::kNoteLo, 100);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kNoteLo), 100);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kNoteHi), 50);
}

TEST_F(InstrumentSettingsFixture, RecordStoresTheUndefinedIndexAsOneZeroWord) {
  // 20 word entries, two lists of width 3, three empty texts.
  ASSERT_EQ(cell->stateSize(0), 12 + 20 * 4 + 2 * (4 + 4) + 3 * (4 + 4));
  uint8_t record[512];
  // The sum is 12 + 80 + 16 + 24 = 132, and its 20 + 2 + 3 entries account for all 25, the
  // undefined index being one of the words.
  ASSERT_EQ(cell->writeState(record, sizeof record, 0), 132);
  // Entries 0..6 are words, the choke list takes 8 bytes, then the channel and index 9.
  EXPECT_EQ(StateRecord::getWord(record + 40), 4u);
  // The explicit length of 4 brings the terminator into the comparison; a string built from the
  // literal alone would stop before it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 44), 4), std::string(" - \0", 4));
  EXPECT_EQ(StateRecord::getWord(record + 48), 16u);
  EXPECT_EQ(StateRecord::getWord(record + 52), 0u);
}

TEST_F(InstrumentSettingsFixture, EachInstrumentKeepsItsOwnSet) {
  // One word, one text and one list item are changed, so the copy is checked for three ways of
  // storing an entry.
  settings.setValue(1, InstrumentSettings::kProgram, 5);
  settings.setText(1, InstrumentSettings::kPresetLoadPath, "/presets/bass");
  settings.setText(1, InstrumentSettings::kChoke, "prv");
  uint8_t record[512];
  const int32_t size = cell->writeState(record, sizeof record, 1);
  // The record is written from set 1 and read into set 2, so the target is chosen by the caller's
  // argument.
  cell->readState(record, size, 2);

  EXPECT_EQ(settings.value(2, InstrumentSettings::kProgram), 5);
  EXPECT_EQ(settings.value(2, InstrumentSettings::kChoke), 2);
  char text[64];
  settings.text(2, InstrumentSettings::kPresetLoadPath, text, sizeof text);
  EXPECT_STREQ(text, "/presets/bass");
  // Set 0 took part in neither call, so it must still show the defaults: program 0 here and an
  // empty path below.
  EXPECT_EQ(settings.value(0, InstrumentSettings::kProgram), 0);
  settings.text(0, InstrumentSettings::kPresetLoadPath, text, sizeof text);
  EXPECT_STREQ(text, "");
}

}  // namespace
