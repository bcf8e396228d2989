// orbex-render with factory programs: --program loads one for the whole song, --channel-program
// gives MIDI channels instances of their own and mixes them, --list-programs shows the starter
// set; program files that are not, or not for this plug-in, are refused with one line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "FactoryLibrarySupport.h"
#include "support/ScratchConfig.h"

namespace {

namespace fs = std::filesystem;
using namespace factorytest;

// The folder is shared by all tests of the process, which is why the songs and renders have
// different names from test to test (both.mid, both2.mid).
std::string scratch(const std::string& name) {
  return (fs::path(scratchFolder()) / name).string();
}

// Takes bank and program joined by a slash, as in "Lead/Saw Solo".
std::string factory(const std::string& program) {
  return factoryFolder() + "/" + program + ".fxp";
}

// Chords on channel 1 and a bass line on channel 2: two seconds at 120 BPM.
const std::vector<Note> kChords = {{0, 60, 100, 0.0, 1.0}, {0, 64, 100, 0.0, 1.0},
                                   {0, 67, 100, 0.0, 1.0}, {0, 62, 90, 1.0, 1.0},
                                   {0, 65, 90, 1.0, 1.0},  {0, 69, 90, 1.0, 1.0}};
// Channels count from 0 in a Note, so the 1 here is the channel the command line calls 2. The last
// bass note ends at 1.5 + 0.5 = 2.0 seconds, as the last chord does at 1.0 + 1.0; renders of
// either part alone therefore come out as long as the mix.
const std::vector<Note> kBass = {
    {1, 36, 110, 0.0, 0.4}, {1, 36, 100, 0.5, 0.4}, {1, 38, 110, 1.0, 0.4}, {1, 43, 100, 1.5, 0.5}};

// Writes the notes as a MIDI file and returns its path, so a call can stand directly in an
// argument list.
std::string song(const std::string& name, std::vector<Note> notes) {
  const std::string path = scratch(name);
  writeBytes(path, midiFile(notes));
  return path;
}

// Puts the common options ahead of the caller's. Float samples matter to the sums below: one step
// of 16-bit audio is about 3e-5, already more than the 1e-5 the mix may be off. The same tail for
// each render keeps the lengths equal.
ProcessResult render(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--format", "float", "--tail", "1"});
  return runProgram(renderPath(), arguments);
}

class FactoryLibraryRender : public ::testing::Test {
 protected:
  testsupport::ScratchConfig config;  // orbex-render inherits the environment
};

TEST_F(FactoryLibraryRender, ChannelProgramsPlayThroughInstancesOfTheirOwnAndAreMixed) {
  std::vector<Note> both = kChords;
  both.insert(both.end(), kBass.begin(), kBass.end());
  const std::string pad = factory("Pad/Warm Analog Pad");
  const std::string bass = factory("Bass/Analog Sub");

  // Both spellings of the option are used: the value as the next argument, and the value behind an
  // equals sign. In the second form only the first equals sign belongs to the option; the one
  // after the 2 parts channel from path.
  ProcessResult mixed = render({"--channel-program", "1=" + pad, "--channel-program=2=" + bass,
                                song("both.mid", both), scratch("mixed.wav")});
  ASSERT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_NE(mixed.out.find("channel 1: program 'Warm Analog Pad' (" + pad + ")"), std::string::npos)
      << mixed.out;
  EXPECT_NE(mixed.out.find("channel 2: program 'Analog Sub' (" + bass + ")"), std::string::npos)
      << mixed.out;
  ProcessResult chords = render({"--program", pad, song("chords.mid", kChords), scratch("a.wav")});
  ProcessResult line = render({"--program", bass, song("bass.mid", kBass), scratch("b.wav")});
  ASSERT_EQ(chords.status, 0) << chords.err;
  ASSERT_EQ(line.status, 0) << line.err;
  EXPECT_NE(chords.out.find("all channels: program 'Warm Analog Pad'"), std::string::npos)
      << chords.out;

  // Each part alone through its program, summed, is the mix (both programs are free of per-note
  // random variation, and the songs last equally long).
  const WavData whole = readWav(scratch("mixed.wav"));
  const WavData first = readWav(scratch("a.wav"));
  const WavData second = readWav(scratch("b.wav"));
  ASSERT_EQ(whole.channels, 2);
  // One counter indexes all three renders below, so their sizes have to agree before the loop
  // starts.
  ASSERT_EQ(whole.samples.size(), first.samples.size());
  ASSERT_EQ(whole.samples.size(), second.samples.size());
  double partsEnergy = 0.0, worst = 0.0;
  for (size_t i = 0; i < whole.samples.size(); ++i) {
    partsEnergy += std::fabs(first.samples[i]) + std::fabs(second.samples[i]);
    worst =
        std::max<double>(worst, std::fabs(whole.samples[i] - first.samples[i] - second.samples[i]));
  }
  // The mean level of both parts together. Without this floor, renders that are silent throughout
  // would pass the next check with a difference of 0.
  EXPECT_GT(partsEnergy / whole.samples.size(), 0.01);
  EXPECT_LT(worst, 1e-5);

  // The parts sound different: the pad alone is not the mix.
  double difference = 0.0;
  for (size_t i = 0; i < whole.samples.size(); ++i)
    difference = std::max<double>(difference, std::fabs(whole.samples[i] - first.samples[i]));
  // A bass line that stayed silent would fulfil the sum above with the pad alone; here it would
  // show as a difference of 0.
  EXPECT_GT(difference, 0.01);
}

// Channel 1 has no program of its own in the mix, so its part has to match a render made with no
// program option at all, while channel 2 matches a render through its program.
TEST_F(FactoryLibraryRender, ChannelsWithoutAProgramPlayTheDefaultInstance) {
  std::vector<Note> both = kChords;
  both.insert(both.end(), kBass.begin(), kBass.end());
  const std::string bass = factory("Bass/Analog Sub");
  ProcessResult mixed = render(
      {"--channel-program", "2=" + bass, song("both2.mid", both), scratch("with-default.wav")});
  ASSERT_EQ(mixed.status, 0) << mixed.err;
  ProcessResult chords = render({song("chords2.mid", kChords), scratch("default-chords.wav")});
  ProcessResult line = render({"--program", bass, song("bass2.mid", kBass), scratch("b2.wav")});
  ASSERT_EQ(chords.status, 0) << chords.err;
  ASSERT_EQ(line.status, 0) << line.err;
  const WavData whole = readWav(scratch("with-default.wav"));
  const WavData first = readWav(scratch("default-chords.wav"));
  const WavData second = readWav(scratch("b2.wav"));
  ASSERT_EQ(whole.samples.size(), first.samples.size());
  ASSERT_EQ(whole.samples.size(), second.samples.size());
  double worst = 0.0;
  for (size_t i = 0; i < whole.samples.size(); ++i)
    worst =
        std::max<double>(worst, std::fabs(whole.samples[i] - first.samples[i] - second.samples[i]));
  EXPECT_LT(worst, 1e-5);
}

TEST_F(FactoryLibraryRender, ListProgramsShowsTheStarterSet) {
  ProcessResult listed = runProgram(renderPath(), {"--list-programs"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The number column and the line end are part of the match: Init has to be entry 0.
  EXPECT_NE(listed.out.find("   0  Init\n"), std::string::npos) << listed.out;
  for (const FactoryProgram& program : factoryPrograms()) {
    // An empty bank marks the programs lying directly in the factory folder, which are the starter
    // set; those in bank folders are passed over.
    if (!program.bank.empty()) continue;
    // Two blanks in front and the line end behind tie the match to the whole name, so a listed
    // "Warm Pad" would not pass for "Pad".
    EXPECT_NE(listed.out.find("  " + program.name + "\n"), std::string::npos) << program.name;
  }
}

TEST_F(FactoryLibraryRender, RefusesProgramFilesItCannotLoadWithOneLine) {
  const std::string good = factory("Lead/Saw Solo");
  std::vector<uint8_t> bytes = readBytes(good);
  // More than 60 bytes means a whole FXP header with chunk data behind it, which the altered
  // copies below rely on.
  ASSERT_GT(bytes.size(), 60u);
  std::vector<uint8_t> foreign = bytes;
  // Bytes 16 to 19 hold the plug-in's id. Nothing else changes, so the id is the only reason to
  // refuse this copy.
  foreign[16] = 'A', foreign[17] = 'B', foreign[18] = 'C', foreign[19] = 'D';
  writeBytes(scratch("foreign.fxp"), foreign);
  // The header still gives the full chunk size, but the last byte of the chunk is gone.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
  writeBytes(scratch("cut.fxp"), cut);
  std::vector<uint8_t> params = bytes;
  // Bytes 8 to 11 hold the kind of program; 'FxCk' says that a plain list of parameter values
  // follows, not a chunk.
  params[8] = 'F', params[9] = 'x', params[10] = 'C', params[11] = 'k';
  writeBytes(scratch("params.fxp"), params);
  // A genuine beginning, but 40 bytes do not fill the header, so the file does not count as FXP at
  // all.
  writeBytes(scratch("short.fxp"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
  const std::string mid = song("refused.mid", kChords);
  const std::string out = scratch("never.wav");

  // Channels count from 1 on the command line, so "0=" is out of range, and a path without a
  // channel has the wrong form. The cases that ask for a render share one output path, so a file
  // written by one of them would also show in the cases after it.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {"missing", {"--program", scratch("none.fxp"), mid, out}, "cannot open"},
      {"not fxp", {"--program", mid, mid, out}, "is not an FXP program file"},
      {"too short", {"--program", scratch("short.fxp"), mid, out}, "is not an FXP program file"},
      {"parameter list",
       {"--program", scratch("params.fxp"), mid, out},
       "is not a chunk program (its kind is 'FxCk'"},
      {"cut", {"--program", scratch("cut.fxp"), mid, out}, "does not fit the"},
      {"foreign",
       {"--program", scratch("foreign.fxp"), mid, out},
       "is a program of the plug-in 'ABCD', not of 'QRTP'"},
      {"channel number", {"--channel-program", "0=" + good, mid, out}, "bad channel program"},
      {"channel form", {"--channel-program", good, mid, out}, "bad channel program"},
      {"channel twice",
       {"--channel-program", "3=" + good, "--channel-program", "3=" + good, mid, out},
       "channel 3 is given two programs"},
      {"channel file",
       {"--channel-program", "3=" + scratch("cut.fxp"), mid, out},
       "does not fit the"},
      {"with save chunk",
       {"--channel-program", "1=" + good, "--save-chunk", scratch("x.bank"), mid, out},
       "cannot go with --channel-program"},
      {"with list",
       {"--channel-program", "1=" + good, "--list-programs"},
       "--channel-program applies to a render only"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ProcessResult result = runProgram(renderPath(), test.arguments);
    EXPECT_EQ(result.status, 2);
    // Searching backwards from position 0 can match at the very start only, so the message has to
    // begin with the program's name.
    EXPECT_EQ(result.err.rfind("orbex-render: ", 0), 0u) << result.err;
    // The first line feed has to be the last character, which means exactly one line. For an empty
    // text both sides would be npos, so it is the check above that demands a message.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_NE(result.err.find(test.reason), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
