/*
 * Checks the text a parameter shows for its value, kind by kind: numbers, lists, MIDI channels,
 * notes, switches, levels, pan and file names. Each test defines a descriptor, sets a value and
 * compares what formatValue writes into a buffer. The last tests cover the buffer itself: what
 * follows the text is zeroed, and an unusable definition leaves it untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modules/ParamDesc.h"

namespace {

// length must not exceed the 64 bytes of the buffer. The buffer starts uninitialized, so this
// helper suits only values for which formatValue writes something.
std::string shown(ParamDesc& desc, int length = 64) {
  char out[64];
  desc.formatValue(out, length);
  return out;
}

ParamDesc numeric(int32_t decimals, int32_t displayWidth, const char* unit = "",
                  int32_t min = -100000, int32_t max = 100000) {
  ParamDesc desc;
  desc.defineNumeric("N", unit, 0.0f, min, max, decimals, 0, displayWidth);
  return desc;
}

struct FixedCase {
  int32_t decimals, width;
  const char* unit;
  int32_t value;
  const char* expected;
};

class FixedPointDisplay : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedPointDisplay, Shows) {
  const FixedCase c = GetParam();
  ParamDesc desc = numeric(c.decimals, c.width, c.unit);
  desc.setValue(c.value);
  EXPECT_EQ(shown(desc), c.expected);
}

// A width cuts digits from the end: 12.345 at width 4 is 12.3. A minus sign counts toward the
// width only if the whole part is not zero, so at width 5 -10000 gives -1.00 but -5000 gives
// -0.500. A percent value with two decimals is shown as the bare integer, 37; with three decimals
// the point returns.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedPointDisplay,
    ::testing::Values(FixedCase{3, 0, "", 12345, "12.345"}, FixedCase{3, 0, "", -500, "-0.500"},
                      FixedCase{3, 0, "", -2500, "-2.500"}, FixedCase{3, 0, "", -2000, "-2.000"},
                      FixedCase{3, 4, "", 12345, "12.3"}, FixedCase{3, 4, "", -500, "-0.50"},
                      FixedCase{0, 0, "", -7, "-7"}, FixedCase{2, 0, "%", 37, "37"},
                      FixedCase{3, 0, "%", 37, "0.037"}, FixedCase{4, 5, "", 5000, "0.500"},
                      FixedCase{4, 5, "", -5000, "-0.500"}, FixedCase{4, 5, "", 10000, "1.000"},
                      FixedCase{4, 5, "", -10000, "-1.00"}));

TEST(ValueFormat, InfinityAtMax) {
  ParamDesc desc = numeric(0, 0, "", 0, 50);
  desc.setFlags(ParamFlags::kInfinityAtMax);
  desc.setValue(50);
  EXPECT_EQ(shown(desc), "oo");
  desc.setValue(49);
  EXPECT_EQ(shown(desc), "49");
}

TEST(ValueFormat, ListsCutToLengthAndShowInfinity) {
  ParamDesc source;
  source.defineList("Src", "", 0, 1, 16, 1, "Constant        Modulation Wheel");
  // Length 8 includes the terminator, which leaves seven characters of the item.
  EXPECT_EQ(shown(source, 8), "Modulat");

  ParamDesc voices;
  voices.defineList("Voices", "", 1, 13, 4, 8,
                    "mono  2   3   4   5   6   7   8   9  10  11  12  all ");
  voices.setFlags(ParamFlags::kInfinityAtMax);
  // 13 is the "all " item, but the infinity flag takes precedence over the list text at the
  // maximum.
  voices.setValue(13);
  EXPECT_EQ(shown(voices), "oo");
  voices.setValue(1);
  EXPECT_EQ(shown(voices), "mono");
}

TEST(ValueFormat, ChannelsNotesAndSwitches) {
  ParamDesc channel;
  // Channels are stored from 0 and shown from 1, so 9 reads 10; the value after the last channel,
  // 16, means all.
  channel.defineMidiChannel("Channel", 0, 16, 16);
  EXPECT_EQ(shown(channel), "all");
  channel.setValue(9);
  EXPECT_EQ(shown(channel), "10");

  ParamDesc note;
  note.defineNote("Key", 0, 128, 0, 60);
  // The octave is note / 12 - 2: 60 gives 3, 0 gives -2, and 127 is 10 * 12 + 7, hence G8.
  EXPECT_EQ(shown(note), "C3");
  note.setValue(0);
  EXPECT_EQ(shown(note), "C-2");
  note.setValue(127);
  EXPECT_EQ(shown(note), "G8");
  note.setValue(128);
  EXPECT_EQ(shown(note), "all");
  note.clearFlags(ParamFlags::kNoteNames);
  note.setValue(61);
  EXPECT_EQ(shown(note), "61");

  ParamDesc cents;
  cents.defineNote("Key", 0, 12800, 2, 6005);
  // With two decimals the value is in cents: 6005 is note 60 plus 5 cents. One decimal has no note
  // format and shows an error text.
  EXPECT_EQ(shown(cents), "C3 05c");
  ParamDesc oneDecimal;
  oneDecimal.defineNote("Key", 0, 1280, 1, 600);
  EXPECT_EQ(shown(oneDecimal), "Error!");

  ParamDesc onOff;
  onOff.defineOnOff("On/Off", 1);
  EXPECT_EQ(shown(onOff), "On ");
}

TEST(ValueFormat, LevelsAndPan) {
  ParamDesc level;
  level.defineDecibel("Level", -18, 9, 0);
  level.clearFlags(ParamFlags::kMinusInfinityAtMin);
  // Values are fifths of a decibel: -49 is -9.8, while -52 is -10.4 and loses its decimal. The
  // lowest step reads -oo even with the flag cleared.
  const std::pair<int32_t, const char*> levels[] = {
      {-91, "-oo"}, {-52, "-10"}, {-49, "-9.8"}, {-3, "-0.6"}, {0, "0.0"}, {45, "9.0"}, {7, "1.4"}};
  for (const auto& [value, text] : levels) {
    level.setValue(value);
    EXPECT_EQ(shown(level), text) << value;
  }

  ParamDesc pan;
  pan.definePan("Pan");
  EXPECT_EQ(shown(pan), "  < C >  ");
  pan.setValue(-50);
  EXPECT_EQ(shown(pan), "L 0.50");
  pan.setValue(25);
  EXPECT_EQ(shown(pan), "  0.25 R");
}

TEST(ValueFormat, TextsAsFileNames) {
  ParamDesc path;
  path.defineText("Path", true, true, nullptr);
  // Backslashes separate folders too, and only the last extension is dropped, so a dot inside the
  // name stays.
  path.setText("C:\\tunings\\just.intonation.tun");
  EXPECT_EQ(shown(path), "just.intonation");
  path.setText("");
  EXPECT_EQ(shown(path), "");
}

TEST(ValueFormat, FillsTheRestOfTheBufferWithZeros) {
  ParamDesc desc = numeric(0, 0);
  char out[8];
  std::memset(out, 'x', sizeof out);
  desc.formatValue(out, sizeof out);
  EXPECT_STREQ(out, "0");
  // The string is built from a pointer range, so it keeps the zero bytes and the loop sees all
  // seven.
  for (char c : std::string(out + 1, out + 8)) EXPECT_EQ(c, '\0');
}

TEST(ValueFormat, NegativeDecimalsLeaveTheBufferAlone) {
  ParamDesc desc;
  desc.defineNumeric("N", "", 0.0f, 0, 10, -1, 0, 0);
  char out[8] = "keep";
  desc.formatValue(out, sizeof out);
  EXPECT_STREQ(out, "keep");
}

}  // namespace
