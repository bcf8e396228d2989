/*
 * Checks the table that holds a module's parameters for several sets, and the binary record that
 * saves one set. makeTable builds one fixed table, changeEverything moves a set away from its
 * defaults and stateOf turns it into bytes, which the tests then load, shorten or damage. A record
 * is a 12-byte header of three words followed by the parameters in index order. Numbers take one
 * word; lists, texts and float arrays are a length word and padded data. Reading has to stay
 * within the size passed in, whatever the record claims.
 */
#include <gtest/gtest.h>

#include <vector>

#include "modules/ParamTable.h"
#include "modules/StateRecord.h"
#include "modules/TypeTag.h"

namespace {

enum { kVersion, kOnOff, kLevel, kType, kPath, kCurve, kPan, kCount };

// A table with one parameter of every stored kind, two sets.
std::unique_ptr<ParamTable> makeTable() {
  // Only row 0 is described. finalize copies it to set 1, so a row defined afterwards would be
  // missing there.
  auto table = std::make_unique<ParamTable>(typeTag("TEST"), 2, kCount);
  ParamDesc* row = table->row(0);
  row[kVersion].defineNumeric("Version", "", 0.0f, 200, 9900, 2, 200, 0);
  row[kOnOff].defineOnOff("On/Off", 1);
  row[kLevel].defineDecibel("Level", -18, 9, 0);
  row[kType].defineList("Type", "", 0, 3, 4, 0, "LP12LP24BP12HP12");
  row[kPath].defineText("Path", true, false, "none");
  row[kCurve].defineFloatArray("Curve", 3);
  row[kPan].definePan("Pan");
  table->finalize();
  return table;
}

void changeEverything(ParamTable& table, int32_t set) {
  ParamDesc* row = table.row(set);
  row[kVersion].setValue(350);
  row[kOnOff].setValue(0);
  row[kLevel].setValue(-40);
  row[kType].setValue(3);
  row[kPath].setText("/home/user/tunings/just.tun");
  // Element 1 is left at zero, so a shift between elements would show up in the comparison.
  row[kCurve].setFloatAt(0, 0.25f);
  row[kCurve].setFloatAt(2, -1.5f);
  row[kPan].setValue(-30);
}

// stateSize gives the exact size for this set's current texts, so it has to be asked again after a
// text changes.
std::vector<uint8_t> stateOf(const ParamTable& table, int32_t set) {
  std::vector<uint8_t> bytes(table.stateSize(set));
  EXPECT_EQ(table.writeState(bytes.data(), bytes.size(), set), static_cast<int32_t>(bytes.size()));
  return bytes;
}

TEST(ParamTable, FinalizeGivesEverySetItsOwnCopy) {
  auto table = makeTable();
  EXPECT_TRUE(table->isFinalized());
  table->row(1)[kPath].setText("other");
  EXPECT_EQ(table->row(0)[kPath].textValue(), "none");
  EXPECT_EQ(table->row(1)[kPath].textValue(), "other");
  EXPECT_EQ(table->row(7), table->row(1));  // set indices clamp
  EXPECT_EQ(&table->at(0, 99), &table->row(0)[kCount - 1]);
}

TEST(ParamTable, StateRecordLayout) {
  auto table = makeTable();
  changeEverything(*table, 0);
  // The length of a list or text counts its terminator and is rounded up to a multiple of four:
  // "HP12" is 4 + 1 = 5, stored as 8, and the path is 27 + 1 = 28. The list's length word
  // therefore sits at 24 and its text at 28, and the whole record is 88 bytes.
  const std::vector<uint8_t> bytes = stateOf(*table, 0);
  // header, 4 numbers, list "HP12", text of 27 chars padded to 28, 3 floats
  EXPECT_EQ(bytes.size(), 12u + 4 * 4 + (4 + 8) + (4 + 28) + (4 + 12));
  EXPECT_EQ(StateRecord::getWord(&bytes[0]), typeTag("TEST"));
  EXPECT_EQ(StateRecord::getWord(&bytes[4]), bytes.size());
  EXPECT_EQ(StateRecord::getWord(&bytes[8]), 0u);
  EXPECT_EQ(StateRecord::getWord(&bytes[12]), 350u);
  EXPECT_EQ(StateRecord::getWord(&bytes[24]), 8u);  // list entry length
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[28]), 4), "HP12");
}

TEST(ParamTable, RoundTripRestoresEveryKind) {
  auto source = makeTable();
  changeEverything(*source, 1);
  const std::vector<uint8_t> bytes = stateOf(*source, 1);

  auto target = makeTable();
  // The record does not say which set it came from: set 1 of one table loads into set 0 of
  // another. Writing it again must give identical bytes.
  EXPECT_EQ(target->readState(bytes.data(), bytes.size(), 0), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(stateOf(*target, 0), bytes);
  EXPECT_EQ(target->row(0)[kType].value(), 3);
  EXPECT_FLOAT_EQ(target->row(0)[kCurve].floatAt(2), -1.5f);
}

TEST(ParamTable, ShortRecordLeavesLaterParametersAlone) {
  auto source = makeTable();
  changeEverything(*source, 0);
  const std::vector<uint8_t> bytes = stateOf(*source, 0);

  // The size word in the header still says 88, but only 24 bytes are offered, and the smaller
  // number has to win. Pan keeps its 77, so a parameter absent from the record is left alone and
  // not reset to its default.
  auto target = makeTable();
  target->row(0)[kPan].setValue(77);
  // Header plus the first three numbers: Version, On/Off, Level.
  target->readState(bytes.data(), 12 + 3 * 4, 0);
  EXPECT_EQ(target->row(0)[kVersion].value(), 350);
  EXPECT_EQ(target->row(0)[kLevel].value(), -40);
  EXPECT_EQ(target->row(0)[kType].value(), 0);
  EXPECT_EQ(target->row(0)[kPan].value(), 77);
}

TEST(ParamTable, EntryCrossingTheEndStopsTheReading) {
  auto table = makeTable();
  std::vector<uint8_t> record(12 + 4 * 4 + 4, 0);
  StateRecord::putWord(&record[4], 0x7fffffff);  // the size word lies
  StateRecord::putWord(&record[12], 500);
  // Added to the offset 28 in 32 bits, this length wraps round to 12, so a simple test of the sum
  // against the end would pass. Version, read before the bad entry, stays applied; the entries
  // from the list onward keep their values.
  StateRecord::putWord(&record[24], 0xfffffff0u);  // list length far past the end
  table->readState(record.data(), record.size(), 0);
  EXPECT_EQ(table->row(0)[kVersion].value(), 500);
  EXPECT_EQ(table->row(0)[kType].value(), 0);
  EXPECT_EQ(table->row(0)[kPath].textValue(), "none");
}

TEST(ParamTable, LockedTableReadsNothing) {
  auto source = makeTable();
  changeEverything(*source, 0);
  const std::vector<uint8_t> bytes = stateOf(*source, 0);
  auto target = makeTable();
  target->setLocked(true);
  // A locked table still returns the full record size, so a caller that walks through several
  // records can step over this one.
  EXPECT_EQ(target->readState(bytes.data(), bytes.size(), 0), static_cast<int32_t>(bytes.size()));
  target->resetCopy(0);
  EXPECT_EQ(target->row(0)[kVersion].value(), 200);
  target->setLocked(false);
  target->readState(bytes.data(), bytes.size(), 0);
  EXPECT_EQ(target->row(0)[kVersion].value(), 350);
}

TEST(ParamTable, UnknownListItemKeepsTheDefault) {
  auto table = makeTable();
  std::vector<uint8_t> record = stateOf(*table, 0);
  // Offset 28 is the list's text. An unknown item sends Type to its default 0 rather than leaving
  // the 2 set before, unlike selectByText on a descriptor, which keeps the current value.
  std::memcpy(&record[28], "XY12", 4);
  table->row(0)[kType].setValue(2);
  table->readState(record.data(), record.size(), 0);
  EXPECT_EQ(table->row(0)[kType].value(), 0);
}

TEST(ParamTable, WriteNeedsRoom) {
  auto table = makeTable();
  // One byte too few is enough to refuse: writeState returns 0 instead of writing a partial
  // record. A null buffer gives the same answer.
  std::vector<uint8_t> bytes(table->stateSize(0) - 1);
  EXPECT_EQ(table->writeState(bytes.data(), bytes.size(), 0), 0);
  EXPECT_EQ(table->writeState(nullptr, 1000, 0), 0);
}

TEST(ParamTable, NamesAreCutTo23Characters) {
  ParamTable table(0, 1, 1);
  table.row(0)[0].defineNumeric("A Name Of Thirty Characters..", "", 0.0f, 0, 1, 0, 0, 0);
  char out[kParamNameSize];
  table.name(0, 0, out);
  EXPECT_EQ(std::string(out).size(), 23u);
  // A table without parameters is invalid but can still be asked: the name is an empty string, not
  // a null pointer.
  ParamTable empty(0, 1, 0);
  EXPECT_FALSE(empty.isValid());
  EXPECT_STREQ(empty.namePtr(0, 0), "");
}

}  // namespace

namespace {

// The shared first row is the "Version" definition every module kind's table spelled out before,
// with the kind's own default.
TEST(ParamTable, DefineVersionIsTheRecordVersionRow) {
  // The second default, 300, differs from the minimum of 200, so a version row that ignored its
  // argument would be noticed. Name, unit and info are compared field by field, and the last check
  // makes sure that the current value starts at the default too.
  for (int32_t defaultValue : {ParamTable::kRecordVersion, 300}) {
    ParamTable shared(typeTag("TEST"), 1, 1);
    shared.defineVersion(defaultValue);
    ParamTable spelled(typeTag("TEST"), 1, 1);
    spelled.row(0)[0].defineNumeric("Version", "", 0.0f, 200, 9900, 2, defaultValue, 0);
    char gotText[kParamNameSize], wantText[kParamNameSize];
    shared.name(0, ParamTable::kVersionIndex, gotText);
    spelled.name(0, 0, wantText);
    EXPECT_STREQ(gotText, wantText);
    shared.unit(0, ParamTable::kVersionIndex, gotText);
    spelled.unit(0, 0, wantText);
    EXPECT_STREQ(gotText, wantText);
    const ParamInfo got = shared.at(0, ParamTable::kVersionIndex).info();
    const ParamInfo want = spelled.at(0, 0).info();
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.min, want.min);
    EXPECT_EQ(got.max, want.max);
    EXPECT_EQ(got.defaultValue, want.defaultValue);
    EXPECT_EQ(got.decimals, want.decimals);
    EXPECT_EQ(got.curve, want.curve);
    EXPECT_EQ(shared.at(0, 0).value(), defaultValue);
  }
}

}  // namespace
