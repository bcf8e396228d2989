// A Standard MIDI File (format 0 or 1) read into one merged, time-sorted list of channel
// messages with absolute times from the tempo map. System exclusive and meta events are
// skipped (tempo, time signature and end of track are read first); unknown chunk types are
// skipped as the file format asks. Reading never goes past the given bytes: every length word
// is checked against what is left, and a bad file gives false with a one-line error().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One channel message (status 0x80..0xEF; note-on with velocity 0 is passed on as it is).
struct MidiEvent {
  uint64_t tick = 0;     // absolute, in the file's ticks
  double seconds = 0.0;  // absolute, through the tempo map
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;  // 0 for one-data-byte messages (program change, channel pressure)
  uint8_t size = 0;   // bytes of the message: 2 or 3
  uint16_t track = 0;
  int channel() const { return status & 0x0f; }
  int type() const { return status & 0xf0; }
};

// The tempo from `tick` on. The map always starts with an entry at tick 0 (120 BPM unless the
// file sets another tempo there).
struct TempoChange {
  uint64_t tick = 0;
  double seconds = 0.0;           // time of `tick`
  double ppq = 0.0;               // quarter notes at `tick`
  uint32_t microsPerQuarter = 0;  // 500000 = 120 BPM
  double bpm() const { return 60.0e6 / microsPerQuarter; }
};

struct TimeSignatureChange {
  uint64_t tick = 0;
  double ppq = 0.0;  // quarter notes at `tick`; bars are counted from here
  int numerator = 4;
  int denominator = 4;
};

class MidiFile {
 public:
  // Files larger than this are refused before they are read.
  static constexpr size_t kMaxFileBytes = 64u << 20;

  bool parse(const uint8_t* data, size_t size);
  bool parse(const std::vector<uint8_t>& bytes) { return parse(bytes.data(), bytes.size()); }
  // Reads and parses the file; on failure error() names the problem (not the path).
  bool load(const std::string& path);
  const std::string& error() const { return errorText; }

  int format() const { return fileFormat; }
  int trackCount() const { return tracks; }
  // Ticks per quarter note; 0 for a file timed in SMPTE frames.
  int ticksPerQuarter() const { return quarterTicks; }

  const std::vector<MidiEvent>& events() const { return merged; }
  const std::vector<TempoChange>& tempoMap() const { return tempos; }
  const std::vector<TimeSignatureChange>& timeSignatures() const { return signatures; }
  // Time of the last event of any kind (end-of-track markers included).
  double lengthSeconds() const { return length; }

  // Position queries for any time in seconds (negative counts as 0).
  double tempoAt(double seconds) const;  // BPM
  double ppqAt(double seconds) const;    // quarter notes since the start
  const TimeSignatureChange& timeSignatureAt(double ppq) const;
  double barStartAt(double ppq) const;  // ppq of the bar containing ppq

 private:
  struct RawEvent {
    MidiEvent event;
    bool isTempo = false;
    bool isTimeSignature = false;
    uint32_t microsPerQuarter = 0;
    int numerator = 0;
    int denominator = 0;
  };
  bool fail(std::string text);
  bool readTrack(const uint8_t* data, size_t size, size_t fileOffset, int track,
                 std::vector<RawEvent>& out, uint64_t& endTick);
  void buildTimeline(std::vector<RawEvent>& raw, uint64_t endTick);
  double secondsAtTick(uint64_t tick) const;
  const TempoChange& tempoAtSeconds(double seconds) const;

  std::string errorText;
  int fileFormat = 0;
  int tracks = 0;
  int quarterTicks = 0;
  double secondsPerTickSmpte = 0.0;  // for SMPTE timing
  std::vector<MidiEvent> merged;
  std::vector<TempoChange> tempos;
  std::vector<TimeSignatureChange> signatures;
  double length = 0.0;
};
