// Reading Standard MIDI Files: merging, running status, the tempo map, skipped system
// exclusive and meta events, and refusing malformed files without reading past their end.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/lib/MidiFile.h"

using hosttest::MidiBuilder;

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
// parse the test goes on with the file as it is.
MidiFile parsed(const std::vector<uint8_t>& bytes) {
  MidiFile file;
  EXPECT_TRUE(file.parse(bytes)) << file.error();
  return file;
}

TEST(MidiFile, FormatZeroWithRunningStatusAndEveryChannelMessage) {
  MidiBuilder song(0, 1, 480);
  // The first argument of each event is the time since the previous one, so the ticks expected
  // below are running sums: 0, 240 and 720.
  song.track()
      .event(0, {0x90, 60, 100})
      .event(0, {62, 90})  // running status
      .event(240, {0x80, 60, 0})
      .event(0, {62, 0})
      .event(0, {0xa3, 64, 33})
      .event(0, {0xb3, 7, 120})
      .event(0, {0xc3, 5})
      .event(0, {9})  // running status with one data byte
      .event(0, {0xd3, 44})
      .event(480, {0xe3, 0x00, 0x40})
      .endOfTrack(240);
  MidiFile file = parsed(song.bytes());
  EXPECT_EQ(file.format(), 0);
  EXPECT_EQ(file.ticksPerQuarter(), 480);
  struct Expected {
    uint64_t tick;
    uint8_t status, data1, data2, size;
  };
  // The size counts the status byte, so program change and channel pressure have size 2 and a
  // data2 of 0. Events sent with running status are expected with their status filled in.
  const Expected expected[] = {
      {0, 0x90, 60, 100, 3},  {0, 0x90, 62, 90, 3},    {240, 0x80, 60, 0, 3}, {240, 0x80, 62, 0, 3},
      {240, 0xa3, 64, 33, 3}, {240, 0xb3, 7, 120, 3},  {240, 0xc3, 5, 0, 2},  {240, 0xc3, 9, 0, 2},
      {240, 0xd3, 44, 0, 2},  {720, 0xe3, 0, 0x40, 3},
  };
  ASSERT_EQ(file.events().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const MidiEvent& event = file.events()[i];
    EXPECT_EQ(event.tick, expected[i].tick);
    EXPECT_EQ(event.status, expected[i].status);
    EXPECT_EQ(event.data1, expected[i].data1);
    EXPECT_EQ(event.data2, expected[i].data2);
    EXPECT_EQ(event.size, expected[i].size);
    // Without a tempo event 120 BPM applies: two quarters a second of 480 ticks each make 960
    // ticks a second.
    EXPECT_DOUBLE_EQ(event.seconds, expected[i].tick / 960.0);  // 120 BPM, 480 ticks
  }
  EXPECT_DOUBLE_EQ(file.lengthSeconds(), 960 / 960.0);  // end of track after 240 more ticks
}

// Format 1: tracks merge in time; at equal ticks the earlier track comes first; the tempo
// track times the others.
TEST(MidiFile, FormatOneMergesTracksThroughTheTempoMap) {
  MidiBuilder song(1, 3, 96);
  // The deltas put the tempo changes at ticks 0, 192 and 288, and the notes of the next track at
  // ticks 96 and 288.
  song.track().tempo(0, 500000).tempo(192, 1000000).tempo(96, 250000).endOfTrack();
  song.track().event(96, {0x90, 60, 1}).event(192, {0x90, 61, 1}).endOfTrack();
  song.track()
      .event(96, {0x91, 70, 1})
      .event(96, {0x91, 71, 1})
      .event(192, {0x91, 72, 1})
      .endOfTrack();
  MidiFile file = parsed(song.bytes());
  // Tempo: 120 BPM to tick 192 (1.0 s), 60 BPM to tick 288 (+1.0 s), then 240 BPM.
  const struct {
    uint8_t note;
    uint64_t tick;
    double seconds;
  } expected[] = {{60, 96, 0.5}, {70, 96, 0.5}, {71, 192, 1.0}, {61, 288, 2.0}, {72, 384, 2.25}};
  // Note 72 shows the sum: tick 384 is 96 ticks, one quarter, after the change at 2.0 s, and a
  // quarter lasts 0.25 s there, which makes 2.25 s. Notes 60 and 70 share tick 96 and keep the
  // order of their tracks.
  ASSERT_EQ(file.events().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(file.events()[i].data1, expected[i].note);
    EXPECT_EQ(file.events()[i].tick, expected[i].tick);
    EXPECT_NEAR(file.events()[i].seconds, expected[i].seconds, 1e-12);
  }
  // Tracks are numbered from 0 and the tempo track counts, so note 70 from the third track has
  // number 2.
  EXPECT_EQ(file.events()[1].track, 2);
  ASSERT_EQ(file.tempoMap().size(), 3u);
  // The position is given in seconds, so these three fall into the three stretches of the tempo
  // map.
  EXPECT_DOUBLE_EQ(file.tempoAt(0.5), 120.0);
  EXPECT_DOUBLE_EQ(file.tempoAt(1.5), 60.0);
  EXPECT_DOUBLE_EQ(file.tempoAt(2.1), 240.0);
  // The first second covers two quarters at 120 BPM, and the next half second at 60 BPM adds half
  // a quarter. The end at 2.25 s is tick 384, and 384 / 96 = 4 quarters.
  EXPECT_NEAR(file.ppqAt(1.5), 2.5, 1e-12);
  EXPECT_NEAR(file.ppqAt(2.25), 4.0, 1e-12);
}

TEST(MidiFile, SystemExclusiveMetaAndUnknownChunksAreSkipped) {
  MidiBuilder song(1, 1, 480);
  song.track()
      .event(0, {0xff, 0x03, 0x04, 'L', 'e', 'a', 'd'})      // track name
      .event(0, {0xf0, 0x05, 0x7e, 0x7f, 0x09, 0x01, 0xf7})  // sysex
      .event(0, {0xf7, 0x02, 0x01, 0x02})                    // escaped sysex packet
      .event(0, {0xff, 0x58, 0x04, 3, 2, 24, 8})             // 3/4
      .event(480, {0x90, 64, 90})
      .event(0, {0xff, 0x01, 0x01, 'x'})
      .event(0, {65, 91})  // running status survives a meta event
      .endOfTrack(0)
      .event(0, {0x90, 1, 1});  // after the end of the track: not played
  std::vector<uint8_t> bytes = song.bytes();
  // A foreign chunk before the track and some padding after it.
  const uint8_t foreign[] = {'X', 'F', 'I', 'H', 0, 0, 0, 3, 1, 2, 3};
  // The header chunk takes 14 bytes, 8 of name and length and 6 of content, so this lands between
  // it and the track.
  bytes.insert(bytes.begin() + 14, std::begin(foreign), std::end(foreign));
  // Three bytes are too few for another chunk header. They are accepted here, after the announced
  // track, whereas a cut chunk header in place of the track is refused in the malformed cases.
  bytes.insert(bytes.end(), {0, 0, 0});
  MidiFile file = parsed(bytes);
  ASSERT_EQ(file.events().size(), 2u);
  EXPECT_EQ(file.events()[0].data1, 64);
  EXPECT_EQ(file.events()[1].data1, 65);
  EXPECT_EQ(file.events()[1].status, 0x90);
  EXPECT_DOUBLE_EQ(file.events()[0].seconds, 0.5);
  ASSERT_EQ(file.timeSignatures().size(), 1u);
  EXPECT_EQ(file.timeSignatureAt(10.0).numerator, 3);
  // The file stores the denominator as a power of two: the 2 in the event means 4.
  EXPECT_EQ(file.timeSignatureAt(10.0).denominator, 4);
  // The position counts quarters: bars of 3/4 start at 0, 3, 6 and 9, so 7.5 lies in the bar that
  // starts at 6.
  EXPECT_DOUBLE_EQ(file.barStartAt(7.5), 6.0);
}

TEST(MidiFile, SmpteDivisionTimesTicksInFrames) {
  // 25 frames of 40 ticks: one tick is a millisecond.
  MidiBuilder song(0, 1, static_cast<uint16_t>((0xe7 << 8) | 40));
  // The division's high byte 0xe7 is -25 as a signed byte, the format's way to give frames per
  // second. The two events lie at ticks 1000 and 1500.
  song.track().event(1000, {0x90, 60, 100}).event(500, {0x80, 60, 0}).endOfTrack();
  MidiFile file = parsed(song.bytes());
  // Zero marks a file whose ticks do not count parts of a quarter.
  EXPECT_EQ(file.ticksPerQuarter(), 0);
  ASSERT_EQ(file.events().size(), 2u);
  EXPECT_NEAR(file.events()[0].seconds, 1.0, 1e-12);
  EXPECT_NEAR(file.events()[1].seconds, 1.5, 1e-12);
  EXPECT_NEAR(file.ppqAt(1.5), 3.0, 1e-12);  // 120 BPM by default
}

TEST(MidiFile, MalformedFilesAreRefusedWithAReason) {
  // Appends one track chunk with its true length, so that a case fails for its contents and not
  // for a wrong chunk size.
  auto withHeader = [](std::vector<uint8_t> header, std::vector<uint8_t> track) {
    std::vector<uint8_t> bytes = header;
    uint32_t size = static_cast<uint32_t>(track.size());
    bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', uint8_t(size >> 24), uint8_t(size >> 16),
                               uint8_t(size >> 8), uint8_t(size)});
    bytes.insert(bytes.end(), track.begin(), track.end());
    return bytes;
  };
  // Bytes 4 to 7 hold the header length, 8 and 9 the format, 10 and 11 the track count, and 12 and
  // 13 the division, 0x01e0 = 480. The cases below change single bytes by these positions.
  const std::vector<uint8_t> header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0};
  auto headerWith = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> changed = header;
    changed[at] = value;
    return changed;
  };
  // The chunk claims 0xffffffff bytes and holds two. Adding such a length to a position in 32 bits
  // would wrap round to a small number and pass a careless bounds check.
  std::vector<uint8_t> hugeChunk = header;
  hugeChunk.insert(hugeChunk.end(), {'M', 'T', 'r', 'k', 0xff, 0xff, 0xff, 0xff, 0x00, 0x90});

  // The reason is a part of the expected message, so each case must fail for its own cause and not
  // merely fail. The long system exclusive length 0x8f 0xff 0xff 0x7f decodes to 33554431 with one
  // byte left in the track, and the five-byte delta is one byte longer than the format allows.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not a MIDI file"},
      {"wave file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a MIDI file"},
      {"header only", header, "announces 1 tracks but the file holds 0"},
      {"short header length", headerWith(7, 5), "bad MIDI header length"},
      {"header length past the end", headerWith(7, 200), "truncated MIDI header"},
      {"format 2", withHeader(headerWith(9, 2), {0x00, 0xff, 0x2f, 0x00}), "format 2"},
      {"no tracks", headerWith(11, 0), "no tracks"},
      {"division 0",
       withHeader(
           [&] {
             // Byte 12 alone would leave 0xe0, a valid division of 224, so byte 13 is cleared too.
             auto b = headerWith(12, 0);
             b[13] = 0;
             return b;
           }(),
           {}),
       "bad time division"},
      {"bad SMPTE rate", withHeader(headerWith(12, 0xe5), {}), "SMPTE"},
      {"huge chunk length", hugeChunk, "truncated chunk 'MTrk'"},
      {"chunk header cut",
       [&] {
         auto b = header;
         b.insert(b.end(), {'M', 'T', 'r'});
         return b;
       }(),
       "truncated chunk header"},
      {"sysex longer than the track", withHeader(header, {0x00, 0xf0, 0x8f, 0xff, 0xff, 0x7f, 1}),
       "truncated system exclusive"},
      {"meta longer than the track", withHeader(header, {0x00, 0xff, 0x01, 0x7f, 'a'}),
       "truncated meta"},
      {"five-byte delta", withHeader(header, {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}),
       "bad variable-length number"},
      {"running status first", withHeader(header, {0x00, 0x40, 0x40}), "running status"},
      {"message cut", withHeader(header, {0x00, 0x90, 0x40}), "truncated event"},
      {"delta cut", withHeader(header, {0x00, 0x90, 0x40, 0x40, 0x81}), "truncated event"},
      {"status inside a message", withHeader(header, {0x00, 0x90, 0x40, 0x90}),
       "status byte 0x90 inside a message"},
      {"system common status", withHeader(header, {0x00, 0xf2, 0x00, 0x00}),
       "unexpected status 0xF2"},
      {"sysex cancels running status",
       withHeader(header, {0x00, 0x90, 0x40, 0x40, 0x00, 0xf0, 0x01, 0xf7, 0x00, 0x41, 0x40}),
       "running status"},
      {"tempo 0", withHeader(header, {0x00, 0xff, 0x51, 0x03, 0, 0, 0}), "tempo of 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MidiFile file;
    // An exact-size heap copy, so a read past the end is caught by the sanitizers.
    std::vector<uint8_t> copy(c.bytes);
    EXPECT_FALSE(file.parse(copy.data(), copy.size()));
    EXPECT_NE(file.error().find(c.reason), std::string::npos) << file.error();
    EXPECT_EQ(file.error().find('\n'), std::string::npos);
    // No events may remain even where a complete note was read before the error, as in the case
    // with the cut delta.
    EXPECT_TRUE(file.events().empty());
  }
}

// Cutting a good file anywhere leaves a chunk or the track count unfinished: every strict
// prefix is refused, and none is read past its end.
TEST(MidiFile, EveryTruncationOfAGoodFileIsRefused) {
  // The events are chosen so that cuts also fall inside longer items: the text, the system
  // exclusive and the delta 0x0fffff, which takes the three bytes 0xbf 0xff 0x7f.
  MidiBuilder song(1, 2, 480);
  song.track().tempo(0, 400000).event(0, {0xff, 0x03, 0x02, 'A', 'B'}).endOfTrack();
  song.track()
      .event(10, {0x90, 60, 100})
      .event(200, {0xf0, 0x03, 0x01, 0x02, 0xf7})
      .event(0x0fffff, {0x80, 60, 0})
      .endOfTrack();
  const std::vector<uint8_t> bytes = song.bytes();
  // The whole file must be accepted first, or the refusals below would prove nothing about the
  // cuts.
  ASSERT_TRUE(MidiFile().parse(bytes));
  for (size_t size = 0; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(size));
    MidiFile file;
    EXPECT_FALSE(file.parse(prefix.data(), prefix.size()));
  }
}

TEST(MidiFile, LoadNamesAMissingFile) {
  MidiFile file;
  // Nothing writes this name into the scratch folder, so opening the file has to fail.
  EXPECT_FALSE(file.load(hosttest::scratchFolder() + "/absent.mid"));
  EXPECT_NE(file.error().find("cannot open"), std::string::npos);
}

}  // namespace
