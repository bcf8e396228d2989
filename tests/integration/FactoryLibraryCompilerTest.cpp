// The preset compiler as a sound designer meets it: a text that names something it cannot set,
// or a value it cannot read, fails with the file and line and the reason, and leaves no program
// file; good texts become program files that sound as written.
#include <gtest/gtest.h>

#include <filesystem>

#include "FactoryLibrarySupport.h"
#include "support/Measure.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

namespace fs = std::filesystem;
using namespace factorytest;

// A source folder holding one program text, and an empty output folder.
struct OneProgram {
  // Root given to the compiler as its first argument; each program text lies one folder below it.
  fs::path sources;
  fs::path output;
  // The single program text. Messages about a fault are expected to hold this path just as
  // string() spells it.
  fs::path text;
};

// Lays out compile-<caseName>/presets/Bank/<programName>.txt in the scratch folder. A tree left
// under the same case name is removed first, so a loop may use one name for all its rounds without
// meeting the text or output of the round before. The output folder is named but not created; a
// test that wants files in it makes it itself.
OneProgram oneProgram(const std::string& caseName, const std::string& programName,
                      const std::string& content) {
  OneProgram layout;
  const fs::path root = fs::path(scratchFolder()) / ("compile-" + caseName);
  fs::remove_all(root);
  layout.sources = root / "presets";
  layout.output = root / "DemoFx";
  fs::create_directories(layout.sources / "Bank");
  layout.text = layout.sources / "Bank" / (programName + ".txt");
  writeFile(layout.text.string(), content);
  return layout;
}

// Runs the compiler as a process of its own, with the source folder first and the output folder
// second, so the tests judge it by exit status, error text and files alone.
ProcessResult compile(const OneProgram& layout) {
  return runProgram(compilerPath(), {layout.sources.string(), layout.output.string()});
}

TEST(FactoryLibraryCompiler, RefusesABadLineWithItsFileLineAndReason) {
  const struct {
    const char* name;
    const char* content;
    int line;
    const char* reason;
  } cases[] = {
      {"unknown", "# a typo\nFilter Cutof = 800\n", 2,
       "unknown parameter 'Filter Cutof' (did you mean 'Filter Cutoff'?)"},
      {"no equals", "Filter Cutoff 800\n", 1, "expected 'Parameter Name = value'"},
      {"no value", "Filter Cutoff =\n", 1, "expected 'Parameter Name = value'"},
      {"bad item", "Filter Type = LP36\n", 1,
       "'LP36' is no value of 'Filter Type': not one of: LP12, LP24, BP12, HP12"},
      {"not a number", "Filter Cutoff = bright\n", 1, "not a number"},
      {"too precise", "Amp-Env Attack = 0.0005\n", 1,
       "has more decimals than the parameter keeps (3)"},
      {"out of range", "Filter Resonance = 101\n", 1, "outside 0 .. 100"},
      {"wrong unit", "Amp-Env Attack = 0.5 Hz\n", 1, "not a number"},
      {"twice", "Drive = 10\n\nDrive = 20\n", 3, "'Drive' is already set on line 1"},
      {"host name by module", "Filter: Cutoff = 800\n", 1,
       "a host parameter; write it by its host name 'Filter Cutoff'"},
      {"derived", "Filter: Type = BR24\n", 1, "the plug-in sets it from 'Filter Type'"},
      {"silent route", "Synth: Mod.Source 5 = LFO 1\n", 1, "only routes 1 to 4 sound"},
      {"text", "Synth: PrgName = Other\n", 1, "holds a text, not a sound setting"},
      {"version", "Glide: Version = 3.00\n", 1, "the module's version is not a sound setting"},
      {"reserved", "reserved = 0.5\n", 1, "unknown parameter 'reserved'"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    OneProgram layout = oneProgram("bad", "Broken", test.content);
    ProcessResult result = compile(layout);
    EXPECT_EQ(result.status, 1);
    const std::string where = layout.text.string() + ":" + std::to_string(test.line) + ": ";
    EXPECT_NE(result.err.find(where), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(test.reason), std::string::npos) << result.err;
    // The program would take its folder from the text's folder and its name from the text's file
    // name.
    EXPECT_FALSE(fs::exists(layout.output / "Bank" / "Broken.fxp"));
  }
}

TEST(FactoryLibraryCompiler, RefusesNamesTheHostCannotKeep) {
  // The first name has 28 characters, one over the limit of 27 in the message; the second starts
  // with a blank. The content is a good setting in both, which leaves the name as the only reason
  // to refuse.
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"A Name Of Twenty-Eight Chars", "a name of 1 to 27 characters"},
      {" Leading Blank", "does not begin with a blank or a dot"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    OneProgram layout = oneProgram("name", test.name, "Drive = 10\n");
    ProcessResult result = compile(layout);
    EXPECT_EQ(result.status, 1);
    // The fault lies in the file's name and not in one of its lines, so the path is followed by
    // the reason with no line number between.
    EXPECT_NE(result.err.find(layout.text.string() + ": a program needs"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(test.reason), std::string::npos) << result.err;
  }
}

TEST(FactoryLibraryCompiler, WritesWhatTheTextSaysAndRemovesFilesNoTextMakes) {
  // Values as the host shows them, with and without units, items, "oo" and qualified names.
  OneProgram layout = oneProgram("good", "Dark Square",
                                 "Osc 1 Wave 1 = Square1   # a comment after a blank\n"
                                 "Osc 1 Range 1 = 16\"\n"
                                 "Osc 1 Mix = 0\n"
                                 "Osc Balance = 0\n"
                                 "Filter Type = LP24\n"
                                 "Filter Cutoff = 300\n"
                                 "Filter Env-Depth = 0.0\n"
                                 "Amp-Env Attack = 0.25 sec\n"
                                 "Main Volume = -7.4 dB\n"
                                 "Voices = oo\n"
                                 "LFO 1: Decay = oo\n"
                                 "Osc 1 Pitch: Semitone = -5\n"
                                 "Chorus: Chorus Mode = 0\n");
  // Leftovers that no text accounts for, one at the top of the output and one in a folder of its
  // own. The compiler has to remove both files, and the folder Gone along with its last file.
  fs::create_directories(layout.output / "Gone");
  writeFile((layout.output / "Stale.fxp").string(), "old");
  writeFile((layout.output / "Gone" / "Old.fxp").string(), "old");
  ProcessResult result = compile(layout);
  ASSERT_EQ(result.status, 0) << result.err;
  const fs::path written = layout.output / "Bank" / "Dark Square.fxp";
  ASSERT_TRUE(fs::exists(written));
  EXPECT_FALSE(fs::exists(layout.output / "Stale.fxp"));
  EXPECT_FALSE(fs::exists(layout.output / "Gone"));

  // Through the binary interface: the program's values, as the host shows them.
  testsupport::ScratchConfig config;
  testsupport::PluginRig rig(testsupport::RigOptions::library(ORBEX_PLUGIN_PATH));
  ASSERT_TRUE(rig.start()) << rig.error();
  // programChunk strips the FXP header, since setChunk takes the chunk alone; true marks it as a
  // program and not a bank.
  ASSERT_GT(rig.plugin().setChunk(programChunk(written.string()), true), 0);
  // The display is not the text as written: "0.25 sec" comes back as "0.250" and "-7.4 dB" as
  // "-7.4", without the unit. Settings written by a qualified name, such as "LFO 1: Decay", are
  // not looked up here.
  const struct {
    const char* parameter;
    const char* shown;
  } expected[] = {
      {"Osc 1 Wave 1", "Square1"},
      {"Osc 1 Range 1", "16\""},
      {"Filter Type", "LP24"},
      {"Filter Cutoff", "300"},
      {"Amp-Env Attack", "0.250"},
      {"Main Volume", "-7.4"},
      {"Voices", "oo"},
      {"Osc 1 Mix", "0"},
  };
  for (const auto& entry : expected) {
    const int32_t index = rig.plugin().findParameter(entry.parameter);
    ASSERT_GE(index, 0) << entry.parameter;
    std::string shown = rig.plugin().parameterDisplay(index);
    // Cuts the blanks around the shown value. A value of blanks alone becomes empty here, and the
    // next line then leaves it so, because npos + 1 wraps to 0.
    shown.erase(0, shown.find_first_not_of(' '));
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, entry.shown) << entry.parameter;
  }
}

}  // namespace
