/*
 * Follows a tuning from the text of a TUN file to the pitch that other modules play. The module
 * holds 129 frequencies in its parameter table; a file gives some notes a pitch in cents and
 * leaves the rest as they were. Tests call loadTunFile directly to see its result, or set the path
 * or load command as text, after which the octave size is searched for again. Saved records come
 * back through readState followed by changed, which also reads the named file again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modules/StateRecord.h"
#include "modules/TypeTag.h"
#include "settings/TunFile.h"
#include "settings/TuningModule.h"

namespace {

namespace fs = std::filesystem;

// Note 69 is 440 Hz and every 12 notes double it, so note 81 is 880 Hz.
double equalTemperament(int note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Pitch of `cents` above note 0 of equal temperament.
double centsToHz(double cents) {
  // The constant is note 0, 69 semitones below 440 Hz, so 6900 cents gives 440 Hz again.
  return 8.175798915643707 * std::pow(2.0, cents / 1200.0);
}

// A built tuning module and a scratch folder for its TUN files.
class TuningFixture : public ::testing::Test {
 protected:
  // Each test gets a folder named after itself, so tests running at the same time do not remove
  // each other's files. The names of parameterized tests contain slashes, which become nested
  // folders, hence create_directories.
  TuningFixture() {
    const char* scratch = std::getenv("ORBEX_TEST_TMP");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::path(scratch ? scratch : ::testing::TempDir()) / "tuning" /
             (std::string(test->test_suite_name()) + "." + test->name());
    fs::create_directories(folder);
    tuning.buildTable(&cell);
  }
  ~TuningFixture() override { fs::remove_all(folder); }

  std::string writeFile(const std::string& name, const std::string& content) {
    const fs::path path = folder / name;
    // Binary mode keeps line endings exactly as given. The temporary stream closes at the end of
    // this statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  float at(int note) const { return cell->at(0, TuningModule::kFrequencies).floatAt(note); }
  void fill(float hz) {
    for (int note = 0; note < TuningModule::kNoteCount; ++note)
      cell->at(0, TuningModule::kFrequencies).setFloatAt(note, hz);
  }
  std::string path() const { return cell->at(0, TuningModule::kTunFilePath).textValue(); }

  fs::path folder;
  ParamTable* cell = nullptr;
  TuningModule tuning;
};

TEST_F(TuningFixture, FreshModuleIsEqualTemperament) {
  EXPECT_FLOAT_EQ(tuning.frequency(69.0f), 440.0f);
  EXPECT_NEAR(tuning.frequency(60.0f), 261.6256f, 1e-3f);
  // Interpolation is linear in Hz, not in cents: halfway between 261.626 and 277.183 is 269.404,
  // while half a semitone up would be 269.292.
  EXPECT_FLOAT_EQ(tuning.frequency(60.5f), (at(60) + at(61)) / 2);
  for (int note = 0; note < TuningModule::kNoteCount; ++note)
    EXPECT_NEAR(at(note), equalTemperament(note), equalTemperament(note) * 1e-6) << note;
  EXPECT_EQ(tuning.notesPerOctave(), 12);
  EXPECT_EQ(path(), "12 Tone Equal");
  EXPECT_EQ(tuning.typeTag(), typeTag("TUN0"));
  // Version, on/off, 129 floats, the path and an empty load command.
  EXPECT_EQ(cell->stateSize(0), 12 + 4 + 4 + (4 + 129 * 4) + (4 + 16) + (4 + 4));
}

TEST_F(TuningFixture, LookupInterpolatesAndClampsTheWholeNote) {
  // The table has an entry 128 beyond the last MIDI note so that fractions above 127 still have an
  // upper neighbour.
  EXPECT_FLOAT_EQ(tuning.frequency(127.25f), at(127) + (at(128) - at(127)) * 0.25f);
  EXPECT_FLOAT_EQ(tuning.frequency(0.0f), at(0));
  EXPECT_FLOAT_EQ(tuning.frequency(NAN), at(0));
  TuningModule unbuilt;
  EXPECT_EQ(unbuilt.frequency(69.0f), 0.0f);
}

// The result and the changed notes are separate expectations: a file can fail and still set some
// notes.
struct TunCase {
  const char* label;
  std::string content;
  bool result;
  std::vector<std::pair<int, double>> changed;  // notes and their new frequencies
};

// GoogleTest finds this overload by argument lookup and prints the label in place of the raw bytes
// of the case.
void PrintTo(const TunCase& c, std::ostream* out) {
  *out << c.label;
}

class TunParsing : public TuningFixture, public ::testing::WithParamInterface<TunCase> {};

// Every note starts at 1 Hz, so a note the file sets is seen whatever its new value.
TEST_P(TunParsing, SetsTheNamedNotesAndNoOthers) {
  const TunCase& c = GetParam();
  fill(1.0f);
  EXPECT_EQ(tuning.loadTunFile(writeFile("case.tun", c.content).c_str()), c.result);
  for (int note = 0; note < TuningModule::kNoteCount; ++note) {
    double expected = 1.0;
    for (const auto& [changedNote, hz] : c.changed)
      if (changedNote == note) expected = hz;
    EXPECT_NEAR(at(note), expected, expected * 1e-6) << "note " << note;
  }
}

// Blanks inside numbers are dropped, so "6 9=6 900 . 25" means note 69 at 6900.25 cents. The two
// cases for very large values sit on either side of the float limit of about 3.40e38: 149000 cents
// is about 1.95e38 Hz and is stored, while 150000 cents is about 3.48e38 Hz and is refused. The
// labels become test names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, TunParsing,
    ::testing::Values(
        TunCase{"CommentsSectionsAndMixedCase",
                "; comment\n[Tuning]\nnote 69=6900\nNOTE 70 = 7000.0\n",
                true,
                {{69, 440.0}, {70, equalTemperament(70)}}},
        TunCase{"CommaIsADecimalSeparator", "note 69=6900,5\n", true, {{69, centsToHz(6900.5)}}},
        TunCase{"NoSign", "note 69=-100\n", false, {}},
        TunCase{"BlanksInsideNumbers", "note 6 9=6 900 . 25\n", true, {{69, centsToHz(6900.25)}}},
        TunCase{"NoteAbove127SetsNote127", "note 200=6900\n", true, {{127, 440.0}}},
        TunCase{"CarriageReturnsAndTabs",
                "\t  note 1=100\r\nnote 2=200\r\n",
                true,
                {{1, centsToHz(100)}, {2, centsToHz(200)}}},
        TunCase{"LastLineWithoutLineFeed", "note 3=300", true, {{3, centsToHz(300)}}},
        TunCase{"NoEqualsSign", "note 69\n", false, {}},
        TunCase{"NoValue", "note 69=\n", false, {}},
        TunCase{"NoNoteNumber", "note =6900\n", false, {}},
        TunCase{"NoExponent", "note 69=1e3\n", false, {}},
        TunCase{"TrailingComment", "note 69=6900 ; A\n", false, {}},
        TunCase{"SecondSeparator", "note 69=6900.5.5\n", false, {}},
        TunCase{
            "OtherKeysAreIgnored", "[Exact Tuning]\nbasefreq = 8.17\nNumberOfNotes=3\n", true, {}},
        TunCase{"ANoteWordWithMoreLettersFails", "notex 1=100\n", false, {}},
        TunCase{"AFailedLineLeavesTheOthers",
                "note 1=100\nnote 2=x\nnote 3=300\n",
                false,
                {{1, centsToHz(100)}, {3, centsToHz(300)}}},
        TunCase{"LargestFiniteValueIsTaken", "note 5=149000\n", true, {{5, centsToHz(149000)}}},
        TunCase{"InfiniteFrequencyIsRefused",
                "note 5=150000\nnote 6=99999999999999999999\n",
                false,
                {}},
        TunCase{"EmptyFile", "", true, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TuningFixture, PathsThatLoadNothing) {
  fill(1.0f);
  EXPECT_FALSE(tuning.loadTunFile(""));
  EXPECT_FALSE(tuning.loadTunFile(nullptr));
  // A file that cannot be opened is no failure, so a true result does not prove that anything was
  // loaded; only an empty or null path is refused here.
  EXPECT_TRUE(tuning.loadTunFile((folder / "missing.tun").string().c_str()));
  EXPECT_TRUE(tuning.loadTunFile("12 Tone Equal"));
  // 319 characters is one too many, even when such a file could be opened.
  std::string longName = std::string(319 - folder.string().size() - 1, 'x');
  // The name fills the path up to exactly 319 characters, one of them the separator: a folder path
  // of 100 characters leaves 218 for the name.
  const std::string longPath = writeFile(longName, "note 1=100\n");
  ASSERT_EQ(longPath.size(), 319u);
  EXPECT_TRUE(tuning.loadTunFile(longPath.c_str()));
  for (int note = 0; note < TuningModule::kNoteCount; ++note) ASSERT_EQ(at(note), 1.0f) << note;
  TuningModule unbuilt;
  EXPECT_FALSE(unbuilt.loadTunFile(longPath.c_str()));
}

// A plain module that reaches the tuning the way the oscillators do.
class PitchedModule : public ModuleBase {
 public:
  enum { kOctave, kParamCount };
  // Overriding one overload hides the others of the base class, which is why the using declaration
  // below brings them back.
  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override {
    if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
    table_->row(0)[kOctave].defineNumeric("Octave", "", 0.0f, -3, 3, 0, 0, 0);
    table_->finalize();
  }
  using ModuleBase::buildTable;
};

TEST_F(TuningFixture, LoadCommandLoadsTheFileAndMovesThePitchOfOtherModules) {
  PitchedModule voice;
  ParamTable* voiceCell = nullptr;
  voice.buildTable(&voiceCell, 1);
  voice.setTuning(&tuning);
  ASSERT_FLOAT_EQ(voice.frequencyOfNote(69.0f), 440.0f);

  // 6868.2346 cents lies about 31.77 below 6900, and 440 * 2^(-31.77 / 1200) is about 432 Hz.
  const std::string file = writeFile("a432.tun", "note 69=6868.2346\n");
  tuning.setText(0, TuningModule::kLoadCommand, file.c_str());
  // The load command passes its text on to the path parameter, so a saved record names the file
  // that was loaded.
  EXPECT_EQ(path(), file);
  // setTuning is not called again: the voice looks the pitch up in the tuning module each time, so
  // it follows the new file at once.
  EXPECT_NEAR(voice.frequencyOfNote(69.0f), 432.0, 1e-3);
  char shown[64];
  tuning.formatValue(0, TuningModule::kTunFilePath, shown, sizeof shown);
  EXPECT_STREQ(shown, "a432.tun");

  // An empty command does nothing; setting the path itself loads too.
  tuning.setText(0, TuningModule::kLoadCommand, "");
  EXPECT_EQ(path(), file);
  const std::string other = writeFile("a450.tun", "note 69=6939.1\n");
  tuning.setText(0, TuningModule::kTunFilePath, other.c_str());
  EXPECT_NEAR(voice.frequencyOfNote(69.0f), centsToHz(6939.1), 1e-3);
}

// Notes 60..126 at 19 equal steps per octave.
std::string nineteenTone() {
  std::string content = "[Tuning]\n";
  // One step is 1200 / 19, about 63.16 cents, so note 79 lands on 7200 cents, exactly an octave
  // above note 60 at 6000. Notes below 60 and above 126 are not named and keep their old pitch.
  for (int note = 60; note <= 126; ++note)
    content += "note " + std::to_string(note) + "=" +
               std::to_string(6000.0 + (note - 60) * 1200.0 / 19.0) + "\n";
  return content;
}

TEST_F(TuningFixture, OctaveIsFoundAfterEachLoadAndUsedByPitchNote) {
  tuning.setText(0, TuningModule::kTunFilePath, writeFile("19.tun", nineteenTone()).c_str());
  EXPECT_EQ(tuning.notesPerOctave(), 19);

  PitchedModule voice;
  ParamTable* voiceCell = nullptr;
  voice.buildTable(&voiceCell, 1);
  voice.setTuning(&tuning);
  voice.setValue(0, PitchedModule::kOctave, 1);
  voice.startNote(0, NoteEvent{60, 100}, false);
  // One octave is now 19 notes: 60 + 19 = 79, and two octaves down below gives 60 - 38 = 22.
  EXPECT_EQ(voice.pitchNote(60, -1, PitchedModule::kOctave, -1), 79);
  voice.setValue(0, PitchedModule::kOctave, -2);
  EXPECT_EQ(voice.pitchNote(60, -1, PitchedModule::kOctave, -1), 22);
}

TEST_F(TuningFixture, OctaveSearchTakesTheLowestOfEqualNotesAndKeepsItWhenNoneIsCloser) {
  // An empty file loads successfully and sets no note, so it starts the octave search on
  // frequencies the test has put into the table by hand.
  const std::string empty = writeFile("empty.tun", "");
  // Every note from 72 up is exactly double note 60: the first of them wins.
  for (int note = 72; note < TuningModule::kNoteCount; ++note)
    cell->at(0, TuningModule::kFrequencies).setFloatAt(note, 2 * at(60));
  for (int note = 61; note < 72; ++note)
    cell->at(0, TuningModule::kFrequencies).setFloatAt(note, at(60));
  tuning.setText(0, TuningModule::kTunFilePath, empty.c_str());
  EXPECT_EQ(tuning.notesPerOctave(), 12);

  // Moves the octave size away from 12 first, so that keeping the old value can be told from
  // falling back to the default.
  tuning.setText(0, TuningModule::kTunFilePath, writeFile("19.tun", nineteenTone()).c_str());
  ASSERT_EQ(tuning.notesPerOctave(), 19);
  // No note comes closer to double note 60 than note 60 itself is from zero.
  for (int note = 61; note < TuningModule::kNoteCount; ++note)
    cell->at(0, TuningModule::kFrequencies).setFloatAt(note, 10 * at(60));
  // The search wants twice note 60, and every higher note is 8 times note 60 away from that, so
  // none is accepted and 19 stays.
  tuning.setText(0, TuningModule::kTunFilePath, empty.c_str());
  EXPECT_EQ(tuning.notesPerOctave(), 19);
}

TEST_F(TuningFixture, RecordReloadReadsTheNamedFileOverTheStoredFrequencies) {
  const std::string file = writeFile("moved.tun", "note 69=6950\n");
  tuning.setText(0, TuningModule::kTunFilePath, file.c_str());
  // The file names only note 69, so note 70 shows whether the stored frequencies survive the
  // reload while note 69 shows which version of the file was read.
  cell->at(0, TuningModule::kFrequencies).setFloatAt(70, 123.0f);  // only in the record
  std::vector<uint8_t> record(static_cast<size_t>(cell->stateSize(0)));
  ASSERT_EQ(cell->writeState(record.data(), record.size(), 0), cell->stateSize(0));

  // The file has changed since: loading the record reads it again.
  writeFile("moved.tun", "note 69=6800\n");
  TuningModule restored;
  ParamTable* restoredCell = nullptr;
  restored.buildTable(&restoredCell);
  restoredCell->readState(record.data(), static_cast<int32_t>(record.size()), 0);
  // readState only fills the table; this call makes the module act on it and read the named file,
  // so it has to come second.
  restored.changed(0, -1);
  EXPECT_NEAR(restored.frequency(69.0f), centsToHz(6800), 1e-3);
  EXPECT_FLOAT_EQ(restored.frequency(70.0f), 123.0f);

  // Without the file the stored frequencies stay.
  fs::remove(file);
  // Reading the record again replaces the 6800 cents taken from the file with the stored 6950, and
  // with the file gone nothing overwrites it.
  restoredCell->readState(record.data(), static_cast<int32_t>(record.size()), 0);
  restored.changed(0, -1);
  EXPECT_NEAR(restored.frequency(69.0f), centsToHz(6950), 1e-3);
}

TEST_F(TuningFixture, NonFiniteStoredFrequenciesTakeEqualTemperament) {
  std::vector<uint8_t> record(static_cast<size_t>(cell->stateSize(0)));
  cell->writeState(record.data(), record.size(), 0);
  // The float array follows the header, version, on/off and its count word.
  const size_t floats = 12 + 4 + 4 + 4;
  // The floats start at byte 24, so note 69 is at 24 + 276 = 300 and its neighbours follow at 304
  // and 308.
  StateRecord::putFloat(&record[floats + 4 * 69], NAN);
  StateRecord::putFloat(&record[floats + 4 * 70], INFINITY);
  StateRecord::putFloat(&record[floats + 4 * 71], 300.0f);

  cell->readState(record.data(), static_cast<int32_t>(record.size()), 0);
  // The path is still "12 Tone Equal", which loads no file, so the results come from the record
  // alone. Each bad entry is replaced by itself, and the finite 300 Hz beside them is kept.
  tuning.changed(0, -1);
  EXPECT_FLOAT_EQ(tuning.frequency(69.0f), 440.0f);
  EXPECT_NEAR(tuning.frequency(70.0f), equalTemperament(70), 1e-3);
  EXPECT_FLOAT_EQ(tuning.frequency(71.0f), 300.0f);
}

}  // namespace
