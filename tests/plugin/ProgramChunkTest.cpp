// Program and bank chunks through getChunk and setChunk: their layouts, round trips, partial
// loads, refusals of malformed chunks and the render lock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "TestPlugin.h"
#include "modules/StateRecord.h"
#include "modules/TypeTag.h"
#include "platform/ManualClock.h"
#include "plugin/ProgramChunks.h"

namespace {

using ProgramChunks::Record;
using ProgramChunks::RecordWalker;
using programtest::Instance;
using programtest::record;
using programtest::RecordingBoxes;

// Builds the three header words at offsets 0, 4 and 8 and no payload. The size is written as
// given, without comparing it to the 12 bytes returned, so a case can claim any length, even zero
// or a negative one; callers that want a well-formed longer record must append the payload
// themselves.
std::vector<uint8_t> header(uint32_t tag, int32_t size, int32_t order) {
  std::vector<uint8_t> bytes(12);
  StateRecord::putWord(bytes.data(), tag);
  StateRecord::putWord(bytes.data() + 4, static_cast<uint32_t>(size));
  StateRecord::putWord(bytes.data() + 8, static_cast<uint32_t>(order));
  return bytes;
}

// Offsets of the records of a chunk, in order.
std::vector<size_t> recordOffsets(const std::vector<uint8_t>& chunk) {
  // The offsets come from subtracting pointers, since record.bytes points into the chunk itself.
  // The walk stops at the end or at the first malformed record, so a damaged chunk yields the
  // offsets before the damage. Records nested in a bank's program record are not listed: that
  // record counts as one, and it is the last.
  std::vector<size_t> offsets;
  RecordWalker walker(chunk.data(), chunk.size());
  Record record;
  while (walker.next(record) == RecordWalker::Step::Record)
    offsets.push_back(static_cast<size_t>(record.bytes - chunk.data()));
  return offsets;
}

// Overwrites four bytes in place and does not check the range: at + 4 must not exceed the size of
// the vector. Callers pass a record offset to change the tag, or that offset plus 4 to change the
// size.
void putWordAt(std::vector<uint8_t>& bytes, size_t at, uint32_t word) {
  StateRecord::putWord(bytes.data() + at, word);
}

// Each case lists the steps the walker must return in turn, up to the End or Malformed that closes
// it; the walker is not asked again after that.
TEST(RecordWalk, EndsMalformsAndStepsAsTheLoadsDo) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<RecordWalker::Step> steps;
  };
  using S = RecordWalker::Step;
  // The record claims 13 bytes, but the walker moves on by 12. Padding to 16 leaves one whole word
  // behind it, which is a tag without a header and so malformed. Without the padding a single byte
  // would remain, and fewer than four bytes count as a normal end.
  std::vector<uint8_t> odd = header(typeTag("ABCD"), 13, 0);
  odd.resize(16, 0);  // a 13-byte record steps one whole word less than it claims
  const std::vector<uint8_t> twelve = header(typeTag("ABCD"), 12, 0);
  std::vector<uint8_t> two = twelve;
  two.insert(two.end(), twelve.begin(), twelve.end());
  // Leaves 18 - 12 = 6 bytes after the first record: enough for a tag, too few for a header.
  std::vector<uint8_t> trailing = twelve;
  trailing.resize(18, 0);
  // The table fixes where an end turns into a fault. Zero to three remaining bytes end the walk,
  // while four or six are malformed. A size of zero also ends it quietly, but 4, a negative size
  // or one larger than the bytes present is malformed.
  const Case cases[] = {
      {"empty", {}, {S::End}},
      {"three bytes", {1, 2, 3}, {S::End}},
      {"tag only", {1, 2, 3, 4}, {S::Malformed}},
      {"size zero", header(typeTag("ABCD"), 0, 0), {S::End}},
      {"size negative", header(typeTag("ABCD"), -12, 0), {S::Malformed}},
      {"size below header", header(typeTag("ABCD"), 4, 0), {S::Malformed}},
      {"size past the end", header(typeTag("ABCD"), 16, 0), {S::Malformed}},
      {"size huge", header(typeTag("ABCD"), 0x7FFFFFFF, 0), {S::Malformed}},
      {"two records", two, {S::Record, S::Record, S::End}},
      {"partial header after", trailing, {S::Record, S::Malformed}},
      {"odd size", odd, {S::Record, S::Malformed}},
  };
  for (const Case& c : cases) {
    RecordWalker walker(c.bytes.data(), c.bytes.size());
    Record record;
    for (S expected : c.steps) EXPECT_EQ(walker.next(record), expected) << c.name;
  }
}

// Keeps message boxes from opening by recording their text. The member order matters: the override
// refers to boxes, so boxes must be built before it and destroyed after it.
class Chunks : public ::testing::Test {
 protected:
  testsupport::ScratchConfig config;
  RecordingBoxes boxes;
  platform::MessageDialog::ScopedOverride useBoxes{boxes};
};

// Walks the chunk and the module registry side by side, so a group that is missing, added or out
// of order shows up as a wrong tag or order at its index.
TEST_F(Chunks, AProgramChunkIsTheRecordOfEveryGroupFromTwoOnWithItsOrder) {
  Instance a;
  const std::vector<uint8_t> chunk = a.programChunk();
  const ModuleRegistry& registry = a.object().moduleRegistry();
  RecordWalker walker(chunk.data(), chunk.size());
  Record record;
  size_t total = 0;
  for (int32_t g = ProgramChunks::kFirstProgramGroup; g < registry.groupCount(); ++g) {
    ASSERT_EQ(walker.next(record), RecordWalker::Step::Record) << "group " << g;
    EXPECT_EQ(record.tag, registry.group(g)->tag) << "group " << g;
    EXPECT_EQ(record.order, registry.group(g)->order) << "group " << g;
    // stateSize is the length of the whole record, header included; that is why the sizes can be
    // summed and compared with the chunk length below.
    EXPECT_EQ(record.size, registry.group(g)->table->stateSize(0)) << "group " << g;
    total += static_cast<size_t>(record.size);
  }
  EXPECT_EQ(walker.next(record), RecordWalker::Step::End);
  // End alone would not prove that nothing follows, because the walker also ends on up to three
  // spare bytes or a zero size. The sum of the sizes rules that out.
  EXPECT_EQ(chunk.size(), total);
}

// A bank is a flat run of records with no length of its own in front. The last record wraps a
// complete program chunk behind a 12-byte header, so a 1000-byte program gives a record of size
// 1012.
TEST_F(Chunks, ABankChunkHoldsTheSettingsTheTuningAndOneProgramRecord) {
  Instance a;
  programtest::shapeSound(a.object(), 0);
  const std::vector<uint8_t> program = a.programChunk();
  const std::vector<uint8_t> bank = a.bankChunk();
  struct Part {
    uint32_t tag;
    int32_t order;
  };
  const Part parts[] = {{typeTag("SYG0"), 0},
                        {typeTag("SYG1"), 0},
                        {typeTag("TUN0"), 0},
                        {ProgramChunks::kProgramTag, 0}};
  RecordWalker walker(bank.data(), bank.size());
  Record record;
  for (const Part& part : parts) {
    ASSERT_EQ(walker.next(record), RecordWalker::Step::Record);
    EXPECT_EQ(record.tag, part.tag);
    EXPECT_EQ(record.order, part.order);
  }
  EXPECT_EQ(record.size, static_cast<int32_t>(program.size() + 12));
  EXPECT_EQ(std::vector<uint8_t>(record.bytes + 12, record.bytes + record.size), program);
  EXPECT_EQ(walker.next(record), RecordWalker::Step::End);
}

// The paths a chunk carries are data: restoring them, or a host's normalized set of their entries
// afterwards, must neither load the file they name nor write one.
TEST_F(Chunks, PathsARestoredChunkCarriesLoadAndWriteNoFile) {
  testing_support::ScratchFolder folder;
  const std::string stored = folder / "Stored.fxp";
  const std::string written = folder / "written.fxp";
  const std::string alsoWritten = folder / "also-written.fxp";
  Instance source;
  programtest::shapeSound(source.object(), 1);
  // The stored file holds sound 1 while the chunks are taken with sound 3. If a restore loaded the
  // file that the path names, the program comparison below would show the difference.
  ASSERT_TRUE(source.object().savePresetFile(stored.c_str()));
  ASSERT_TRUE(source.object().loadPresetFile(stored.c_str()));  // the bank's load path names it
  programtest::shapeSound(source.object(), 3);  // the sound the chunks hold is another one
  source.object().instrumentSettings().setText(0, InstrumentSettings::kPresetSavePath,
                                               written.c_str());
  source.object().synGloIns().setText(0, SynGloIns::kPresetSavePath, alsoWritten.c_str());
  source.object().synGloIns().setText(0, SynGloIns::kPresetLoadPath, stored.c_str());
  // Taken after the texts are set, so that the program carries the save and load paths of
  // synGloIns.
  const std::vector<uint8_t> program = source.programChunk();

  for (bool isPreset : {false, true}) {
    Instance fresh;
    const std::vector<uint8_t> chunk = isPreset ? program : source.bankChunk();
    // The return value of setChunk is the number of bytes accepted, or 0 for a refused chunk.
    ASSERT_GT(fresh.vst().setChunk(chunk, isPreset), 0) << isPreset;
    // Both ends of the range are sent, so an entry that acts on a switch from low to high would be
    // triggered.
    for (int32_t entry : {84, 85})
      for (float position : {0.0f, 1.0f}) fresh.vst().setParameter(entry, position);
    // Gives work that was put off until idle the chance to run before the checks; otherwise a
    // delayed load or save would go unseen.
    fresh.object().idle();
    EXPECT_EQ(fresh.programChunk(), program) << isPreset;
    char path[320];
    fresh.object().synGloIns().text(0, SynGloIns::kPresetSavePath, path, sizeof path);
    EXPECT_EQ(std::string(path), alsoWritten) << "the path came across";
    // The path in the instrument settings travels in the bank's own settings records, not in a
    // program chunk, so it is checked for the bank alone.
    if (!isPreset) {
      fresh.object().instrumentSettings().text(0, InstrumentSettings::kPresetSavePath, path,
                                               sizeof path);
      EXPECT_EQ(std::string(path), written) << "the path came across";
    }
  }
  EXPECT_FALSE(std::filesystem::exists(written));
  EXPECT_FALSE(std::filesystem::exists(alsoWritten));
  EXPECT_TRUE(boxes.boxes.empty());
}

// Compares the chunks of both instances and also two modules directly, one from the instrument and
// one from a voice, so the check does not rest on getChunk alone.
TEST_F(Chunks, ChunksRestoreEveryModuleInAFreshInstance) {
  for (bool isPreset : {true, false}) {
    Instance a, b;
    programtest::shapeSound(a.object(), 1);
    a.object().instrumentSettings().setValue(0, InstrumentSettings::kInsChIdx, 3);
    const std::vector<uint8_t> chunk = a.vst().getChunk(isPreset);
    EXPECT_EQ(b.vst().setChunk(chunk, isPreset), static_cast<VstIntPtr>(chunk.size()));
    EXPECT_EQ(b.programChunk(), a.programChunk()) << isPreset;
    EXPECT_EQ(record(b.object().orbexInstrument().chorus()),
              record(a.object().orbexInstrument().chorus()));
    EXPECT_EQ(record(b.object().orbexVoice(0).distortion()),
              record(a.object().orbexVoice(0).distortion()));
    // The bank's instrument settings (receive channel included) survive its restore.
    if (!isPreset) {
      EXPECT_EQ(b.object().instrumentSettings().value(0, InstrumentSettings::kInsChIdx), 3);
    }
    EXPECT_TRUE(boxes.boxes.empty());
  }
}

// The pointer from getChunk is handed straight back without a copy, so the load reads memory that
// belongs to the plugin. A load that wrote to that buffer before it had finished reading would
// damage its own input. The reference chunk is a separate copy and stays valid.
TEST_F(Chunks, AChunkHandedBackFromThePluginsOwnBufferLoads) {
  Instance a;
  programtest::shapeSound(a.object(), 2);
  const std::vector<uint8_t> before = a.programChunk();
  for (bool isPreset : {true, false}) {
    void* data = nullptr;
    const VstInt32 size = a.object().getChunk(&data, isPreset);
    ASSERT_GT(size, 0);
    EXPECT_EQ(a.object().setChunk(data, size, isPreset), size);
    EXPECT_EQ(a.programChunk(), before);
  }
}

// A record that no module takes ends the load. In place of a group's record it leaves groups
// without theirs: the chunk is refused and changes nothing. After the complete set the load
// takes every group and stops there. Either way the message waits for the next idle.
TEST_F(Chunks, AForeignRecordIsNamedAtTheNextIdleAndRefusesAnIncompleteChunk) {
  Instance a, b;
  programtest::shapeSound(a.object(), 0);
  programtest::shapeSound(b.object(), 1);
  const std::vector<uint8_t> good = a.programChunk();
  std::vector<uint8_t> inPlace = good;
  // Record indices start at the first program group, which is 2, so index 4 is group 4 + 2 = 6.
  // Overwriting the tag leaves size and order as they were, which is why the message below reports
  // order 3.
  constexpr size_t kForeign = 4;  // group 6: the chorus's first LFO, order 3
  putWordAt(inPlace, recordOffsets(good)[kForeign], typeTag("ABCD"));
  const std::vector<uint8_t> before = b.programChunk();
  EXPECT_EQ(b.vst().setChunk(inPlace, true), 0);
  EXPECT_EQ(b.programChunk(), before);
  EXPECT_TRUE(boxes.boxes.empty());
  b.object().idle();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0], "Instrument Load Error|format mismatch ABCD Order 3");

  std::vector<uint8_t> after = good;
  const std::vector<uint8_t> foreign = header(typeTag("ABCD"), 12, 7);
  after.insert(after.end(), foreign.begin(), foreign.end());
  // The full length is returned although the load stopped at the foreign record: the 12 bytes it
  // did not take still count as accepted.
  EXPECT_EQ(b.vst().setChunk(after, true), static_cast<VstIntPtr>(after.size()));
  EXPECT_EQ(b.programChunk(), good);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  b.object().idle();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1], "Instrument Load Error|format mismatch ABCD Order 7");
}

// Unlike a foreign tag, a program chunk with a broken structure is refused without a message, even
// after the next idle.
TEST_F(Chunks, AMalformedProgramChunkIsRefusedAndChangesNothing) {
  Instance a, b;
  programtest::shapeSound(a.object(), 0);
  programtest::shapeSound(b.object(), 1);
  const std::vector<uint8_t> good = a.programChunk();
  const std::vector<size_t> offsets = recordOffsets(good);
  const size_t last = offsets.back();
  struct Case {
    const char* name;
    size_t at;      // offset of the word to change
    uint32_t word;  // its new value
    size_t extra;   // bytes appended
  };
  // Each row spoils one word of a good chunk. In the first, a last record at offset 960 of a
  // 1000-byte chunk is 40 bytes long and is made to claim 44. 0xFFFFFFF0 reads as -16. The last
  // row writes the first word back unchanged, so the six appended bytes are its only fault.
  const Case cases[] = {
      {"last record runs past the chunk", last + 4, static_cast<uint32_t>(good.size() - last + 4),
       0},
      {"negative size", offsets[3] + 4, 0xFFFFFFF0u, 0},
      {"size below a header", offsets[2] + 4, 8, 0},
      {"size huge", offsets[1] + 4, 0x7FFFFFFFu, 0},
      {"partial header at the end", 0, StateRecord::getWord(good.data()), 6},
  };
  // Taken once for all the cases: since every one must be refused, b has to stay the same
  // throughout the loop.
  const std::vector<uint8_t> before = b.programChunk();
  for (const Case& c : cases) {
    std::vector<uint8_t> chunk = good;
    putWordAt(chunk, c.at, c.word);
    chunk.resize(chunk.size() + c.extra, 1);
    EXPECT_EQ(b.vst().setChunk(chunk, true), 0) << c.name;
    EXPECT_EQ(b.programChunk(), before) << c.name;
  }
  b.object().idle();
  EXPECT_TRUE(boxes.boxes.empty());
}

// A chunk must carry every record of its format, within the format's size: a truncated, an
// all-zero and an oversized chunk (program and bank) are failed loads that change nothing, down
// to the rendered samples; the chunk they were made from still restores.
TEST_F(Chunks, TruncatedEmptyAndOversizedChunksChangeNothing) {
  Instance source;
  programtest::shapeSound(source.object(), 2);
  for (bool isPreset : {true, false}) {
    const std::vector<uint8_t> good = isPreset ? source.programChunk() : source.bankChunk();
    const std::vector<size_t> offsets = recordOffsets(good);
    const size_t limit =
        isPreset ? ProgramChunks::kMaxProgramChunkSize : ProgramChunks::kBankAreaSize;
    struct Case {
      const char* name;
      std::vector<uint8_t> bytes;
    };
    // The oversized entry must stay last in this list, because the resize below reaches it through
    // back(). The first entry is cut exactly where the last record begins, so its structure is
    // sound and only its completeness fails; for a bank, the record lost is the program.
    std::vector<Case> cases = {
        {"truncated after a record", {good.begin(), good.begin() + offsets[offsets.size() - 1]}},
        {"all zero", std::vector<uint8_t>(good.size(), 0)},
        {"one zero word", std::vector<uint8_t>(4, 0)},
        {"oversized", good},
    };
    cases.back().bytes.resize(limit + 4, 0);  // the walk would end at the first zero word
    // The inner offsets are relative to the payload of the program record. Cutting at the fourth
    // inner record keeps three, and the size word is rewritten to match: if the cut falls at 300,
    // the record claims 312. The outer walk then finds no fault, and the refusal has to come from
    // the missing inner records.
    if (!isPreset) {  // the program inside the bank cut after its first records
      std::vector<uint8_t> cut = good;
      const size_t program = offsets.back();
      const std::vector<uint8_t> inner(good.begin() + static_cast<std::ptrdiff_t>(program) + 12,
                                       good.end());
      const size_t innerCut = recordOffsets(inner)[3];
      cut.resize(program + 12 + innerCut);
      putWordAt(cut, program + 4, static_cast<uint32_t>(innerCut + 12));
      cases.push_back({"truncated program record", cut});
    }
    for (const Case& c : cases) {
      // Both start from the same sound and the twin never receives the chunk, so any trace the
      // refused load leaves in the target makes the two chords differ.
      Instance target, twin;
      programtest::shapeSound(target.object(), 1);
      programtest::shapeSound(twin.object(), 1);
      EXPECT_EQ(target.vst().setChunk(c.bytes, isPreset), 0) << c.name << " " << isPreset;
      // Runs before the chord so that a change put off until idle would also be heard.
      target.object().idle();
      EXPECT_TRUE(programtest::sameAudio(target.chord(), twin.chord()))
          << c.name << " " << isPreset;
    }
    Instance restored;
    ASSERT_EQ(restored.vst().setChunk(good, isPreset), static_cast<VstIntPtr>(good.size()));
    EXPECT_EQ(restored.programChunk(), source.programChunk()) << isPreset;
  }
}

// The test holds the render lock itself, so the load runs out of waits and must give up without
// having changed the program.
TEST_F(Chunks, ALoadThatCannotTakeTheRenderLockFailsCleanly) {
  platform::ManualClock clock(20000);  // the lock's 30 waits pass without real sleeping
  Instance a, b;
  programtest::shapeSound(a.object(), 0);
  programtest::shapeSound(b.object(), 1);
  const std::vector<uint8_t> chunk = a.programChunk();
  const std::vector<uint8_t> before = b.programChunk();
  SpinLock& renderLock = b.object().orbexInstrument().renderLock();
  ASSERT_TRUE(renderLock.tryAcquire());  // as a segment rendering on the audio thread would
  EXPECT_EQ(b.vst().setChunk(chunk, true), 0);
  EXPECT_EQ(b.programChunk(), before);
  // A load that gives up must also undo its preparations. An instrument left disabled or a plugin
  // left blocked would stay silent although its program is intact.
  EXPECT_TRUE(b.object().orbexInstrument().isEnabled());
  EXPECT_FALSE(b.object().isBlocked());
  renderLock.release();
  // The same chunk loads once the lock is free, which shows that the failed attempt left nothing
  // behind that hinders the next one.
  EXPECT_EQ(b.vst().setChunk(chunk, true), static_cast<VstIntPtr>(chunk.size()));
  EXPECT_EQ(b.programChunk(), chunk);
}

// Bank chunks with one record inserted before the program record.
class BankChunks : public Chunks {
 protected:
  // The program record is the last one, so its offset is the place to insert. The new record is 16
  // bytes: the header and one zero word. No other size needs changing, because the bank does not
  // store a total.
  std::vector<uint8_t> withRecordBeforeProgram(uint32_t tag, int32_t order) {
    std::vector<uint8_t> bank = a.bankChunk();
    const std::vector<size_t> offsets = recordOffsets(bank);
    std::vector<uint8_t> inserted = header(tag, 16, order);
    inserted.resize(16, 0);
    bank.insert(bank.begin() + static_cast<std::ptrdiff_t>(offsets.back()), inserted.begin(),
                inserted.end());
    return bank;
  }
  // The velocity curve is set in a alone, so a test can tell from b whether the settings records
  // were applied, separately from the program.
  void SetUp() override {
    programtest::shapeSound(a.object(), 0);
    a.object().globalSettings().setValue(0, GlobalSettings::kVelCurve, 7);
    programtest::shapeSound(b.object(), 1);
  }
  Instance a, b, fresh;
};

// The curve value shows that the records before the inserted one were loaded, and the program
// shows that the load went on past it.
TEST_F(BankChunks, AMidiRecordIsSkippedSilently) {
  const std::vector<uint8_t> bank = withRecordBeforeProgram(ProgramChunks::kMidiTag, 0);
  EXPECT_EQ(b.vst().setChunk(bank, false), static_cast<VstIntPtr>(bank.size()));
  EXPECT_EQ(b.programChunk(), a.programChunk());
  EXPECT_EQ(b.object().globalSettings().value(0, GlobalSettings::kVelCurve), 7);
  b.object().idle();
  EXPECT_TRUE(boxes.boxes.empty());
}

// An unknown tag ends the bank's load: before the program record the bank lacks it and is
// refused whole; the message is shown at the next idle, never inside setChunk.
TEST_F(BankChunks, AnUnknownTagIsShownAtTheNextIdle) {
  const std::vector<uint8_t> before = b.programChunk();
  // The settings records come before the foreign one and are valid, yet they must not be applied
  // either: a refused bank may not leave b with new settings and its old program.
  const int32_t velCurve = b.object().globalSettings().value(0, GlobalSettings::kVelCurve);
  const std::vector<uint8_t> bank = withRecordBeforeProgram(typeTag("ABCD"), 2);
  EXPECT_EQ(b.vst().setChunk(bank, false), 0);
  EXPECT_TRUE(boxes.boxes.empty()) << "no box inside the host's setChunk";
  EXPECT_EQ(b.programChunk(), before);
  EXPECT_EQ(b.object().globalSettings().value(0, GlobalSettings::kVelCurve), velCurve);
  b.object().idle();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The bank message adds the size of the record, which the message for a program chunk lacks.
  EXPECT_EQ(boxes.boxes[0], "Bank Load Error|format mismatch ABCD Order 2 Size 16");
  b.object().idle();
  EXPECT_EQ(boxes.boxes.size(), 1u) << "shown once";

  std::vector<uint8_t> trailing = a.bankChunk();  // after the complete set: loads, then named
  const std::vector<uint8_t> foreign = header(typeTag("ABCD"), 12, 5);
  trailing.insert(trailing.end(), foreign.begin(), foreign.end());
  EXPECT_EQ(b.vst().setChunk(trailing, false), static_cast<VstIntPtr>(trailing.size()));
  EXPECT_EQ(b.programChunk(), a.programChunk());
  EXPECT_EQ(boxes.boxes.size(), 1u);
  b.object().idle();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1], "Bank Load Error|format mismatch ABCD Order 5 Size 12");
}

// The bank carries 0 stereo and 1 mono output, but b keeps its own 1 and 0. A stereo output counts
// as two channels, so the total stays 1 * 2 + 0 = 2.
TEST_F(BankChunks, RestoringABankKeepsTheOutputCounts) {
  a.object().globalSettings().setValue(0, GlobalSettings::kStereoOuts, 0);
  a.object().globalSettings().setValue(0, GlobalSettings::kMonoOuts, 1);
  const std::vector<uint8_t> bank = a.bankChunk();
  EXPECT_GT(b.vst().setChunk(bank, false), 0);
  EXPECT_EQ(b.object().globalSettings().value(0, GlobalSettings::kStereoOuts), 1);
  EXPECT_EQ(b.object().globalSettings().value(0, GlobalSettings::kMonoOuts), 0);
  EXPECT_EQ(b.object().stereoOutputs(), 1);
  EXPECT_EQ(b.object().monoOutputs(), 0);
  EXPECT_EQ(b.object().outputTotal(), 2);
  // The next cycle configures the outputs again and renders.
  EXPECT_FALSE(b.object().outputsConfigured());
  // Rendering runs the cycle that sets up the outputs, so the flag must be read after it. The note
  // makes sure that sound really reaches the output.
  b.rig.noteOn(0, 60, 100);
  EXPECT_GT(testsupport::peak(b.rig.render(4096).left), 0.001f);
  EXPECT_TRUE(b.object().outputsConfigured());
}

// Neither the program nor the settings may change for a fault that sits in the last record, or
// even inside it, so the bank has to be checked to its end before any of it is applied.
TEST_F(BankChunks, AMalformedBankIsRefusedBeforeAnythingIsReset) {
  const std::vector<uint8_t> good = a.bankChunk();
  const std::vector<size_t> offsets = recordOffsets(good);
  const std::vector<uint8_t> before = b.programChunk();
  const int32_t velCurve = b.object().globalSettings().value(0, GlobalSettings::kVelCurve);

  std::vector<uint8_t> pastEnd = good;  // the program record claims 4 bytes more than there are
  const uint32_t programSize = StateRecord::getWord(good.data() + offsets.back() + 4);
  putWordAt(pastEnd, offsets.back() + 4, programSize + 4);
  // Skips the 12-byte header of the program record and then the tag of its first inner record to
  // reach that record's size. The value 4 is below the length of a header, while the outer record
  // still looks correct.
  std::vector<uint8_t> innerFault = good;  // a record inside the program record is too short
  putWordAt(innerFault, offsets.back() + 12 + 4, 4);
  const std::vector<uint8_t> cases[] = {pastEnd, innerFault};
  for (const std::vector<uint8_t>& bank : cases) {
    EXPECT_EQ(b.vst().setChunk(bank, false), 0);
    EXPECT_EQ(b.programChunk(), before);
    EXPECT_EQ(b.object().globalSettings().value(0, GlobalSettings::kVelCurve), velCurve);
  }
  EXPECT_TRUE(boxes.boxes.empty());
  // Both refusals happened before this idle, so the messages must queue: one idle shows the two of
  // them in order.
  b.object().idle();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  // The size shown is the one the record claims, not the number of bytes present. The second
  // message is compared by its beginning only: rfind with position 0 matches nowhere but at the
  // start.
  EXPECT_EQ(boxes.boxes[0],
            "Bank Load Error|format mismatch PROG Order 0 Size " + std::to_string(programSize + 4));
  EXPECT_EQ(boxes.boxes[1].rfind("Bank Load Error|format mismatch PROG Order 0", 0), 0u);
}

TEST_F(Chunks, ABankThatWouldFillTheBankAreaIsNotProduced) {
  Instance a;
  ProgramChunks::BankParts parts;
  parts.global = a.object().globalSettings().table();
  parts.instrument = a.object().instrumentSettings().table();
  parts.instrumentCount = 1;
  parts.tuning = a.object().tuningTable();
  ChunkBuffer program;
  parts.programs = &program;
  parts.programCount = 1;
  // What remains is the length of the records before the program. The 12 is the header that wraps
  // the program chunk in the bank.
  const size_t settings = a.bankChunk().size() - a.programChunk().size() - 12;
  std::vector<uint8_t> area(ProgramChunks::kBankAreaSize);
  // The limit is exclusive: a bank four bytes short of the area is written, and one that fills it
  // exactly gives 0.
  for (size_t total :
       {size_t{ProgramChunks::kBankAreaSize} - 4, size_t{ProgramChunks::kBankAreaSize}}) {
    // Sizes the program so that the bank comes to exactly the wanted total: settings of 700 bytes
    // leave total - 712 for it, and 700 + 12 + (total - 712) is the total again.
    program.bytes.assign(total - settings - 12, 0);
    const int32_t size = ProgramChunks::writeBank(parts, area.data(), area.size());
    EXPECT_EQ(size, total < ProgramChunks::kBankAreaSize ? static_cast<int32_t>(total) : 0);
  }
  program.bytes.clear();  // an empty program chunk is no bank either
  EXPECT_EQ(ProgramChunks::writeBank(parts, area.data(), area.size()), 0);
}

// The product taking one foreign tag, counting how often a load asks about it: each ask is one
// walk over the record.
class CountingPlugin : public OrbexPlugin {
 public:
  static constexpr uint32_t kForeign = typeTag("XTRA");
  using OrbexPlugin::OrbexPlugin;
  // The answer true lets the load step over the record and go on instead of reporting a mismatch.
  // Tags of the plugin's own groups do not reach this call, so one foreign record makes the
  // counter equal to the number of walks.
  bool acceptUnknownRecord(uint32_t tag) override {
    ++asked;
    return tag == kForeign;
  }
  int asked = 0;
};

// Checking a chunk in one walk and loading it in a second would ask twice about the foreign
// record, so a count of 1 proves that a single walk does both.
TEST(ChunkWalks, OneSetChunkWalksItsChunkOnceAloneOrInABank) {
  testsupport::ScratchConfig config;
  plugintest::Hosted<CountingPlugin> hosted;
  hosted.make(VstHost::callback);
  hosted->setSampleRate(44100.0f);
  hosted->resume();
  const std::vector<uint8_t> foreign = header(CountingPlugin::kForeign, 12, 0);

  void* data = nullptr;
  const int32_t programSize = hosted->getChunk(&data, true);
  ASSERT_GT(programSize, 0);
  // Copied out of the plugin's buffer, both to append the foreign record and because data is
  // reused for the bank below.
  std::vector<uint8_t> program(static_cast<uint8_t*>(data),
                               static_cast<uint8_t*>(data) + programSize);
  program.insert(program.end(), foreign.begin(), foreign.end());
  hosted->asked = 0;
  EXPECT_EQ(hosted->setChunk(program.data(), static_cast<VstInt32>(program.size()), true),
            static_cast<VstInt32>(program.size()));
  EXPECT_EQ(hosted->asked, 1) << "a program chunk";

  // The bank's last record is its program: the foreign record goes at the program's end.
  const int32_t bankSize = hosted->getChunk(&data, false);
  ASSERT_GT(bankSize, 0);
  std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bankSize);
  const size_t programRecord = recordOffsets(bank).back();
  ASSERT_EQ(StateRecord::getWord(bank.data() + programRecord), ProgramChunks::kProgramTag);
  // Raises the claimed size by the 12 bytes appended next, which places the foreign record inside
  // the program record. Without this it would follow as a record of the bank itself, and the
  // nested walk would not meet it.
  putWordAt(bank, programRecord + 4, StateRecord::getWord(bank.data() + programRecord + 4) + 12);
  bank.insert(bank.end(), foreign.begin(), foreign.end());
  // Reset just before the call, so that the count covers this setChunk alone.
  hosted->asked = 0;
  EXPECT_EQ(hosted->setChunk(bank.data(), static_cast<VstInt32>(bank.size()), false),
            static_cast<VstInt32>(bank.size()));
  EXPECT_EQ(hosted->asked, 1) << "a bank";
}

TEST(ChunksBeforeOpen, ThereIsNoChunkToGetAndASetChunkOpensTheObjectFirst) {
  testsupport::ScratchConfig config;
  Instance a;
  programtest::shapeSound(a.object(), 0);
  const std::vector<uint8_t> bank = a.bankChunk();
  // This rig is loaded but not yet opened: getChunk then has nothing to return, while setChunk
  // opens the object itself and goes on to load the whole bank in the same call.
  testsupport::PluginRig b{testsupport::RigOptions::inProcess()};
  ASSERT_TRUE(b.load());
  EXPECT_TRUE(b.plugin().getChunk(false).empty());
  EXPECT_TRUE(b.plugin().getChunk(true).empty());
  EXPECT_EQ(b.plugin().setChunk(bank, false), static_cast<VstIntPtr>(bank.size()));
  EXPECT_TRUE(b.object()->isOpen());
  EXPECT_EQ(b.plugin().getChunk(true), a.programChunk());
}

}  // namespace
