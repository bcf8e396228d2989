/*
 * Turns a format 0 or 1 MIDI file into one time-ordered event list, a tempo map and a time
 * signature map, and answers position queries from them. Loading reads the bytes and passes them
 * to the parser, which checks the header and collects the events of each track in one raw list.
 * The timeline step then sorts that list and splits it into the three results, tempo map first,
 * because the times of everything else are computed from it. Any failure records a message and
 * empties the results. Queries binary-search the maps for the last change at or before the
 * position asked for.
 */
#include "host/lib/MidiFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 BPM

// MIDI files store numbers with the high byte first. Each byte is widened before the shift, since
// a plain byte becomes a signed int and shifting it by 24 could reach the sign bit.
uint32_t readBig32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint16_t readBig16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Only the low byte is printed, so a caller may pass a wider value: 0xE728 gives 0x28.
std::string hexByte(unsigned value) {
  char text[8];
  snprintf(text, sizeof(text), "0x%02X", value & 0xffu);
  return text;
}

// A chunk id for messages: printable characters as they are, anything else as '?'.
std::string chunkName(const uint8_t* id) {
  std::string name = "'";
  for (int i = 0; i < 4; ++i) name += (id[i] >= 0x20 && id[i] < 0x7f) ? char(id[i]) : '?';
  return name + "'";
}

// Walks one chunk's bytes; every read checks what is left.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data(data), size(size) {}
  size_t position() const { return pos; }
  // Cannot wrap, because no read moves pos past size.
  size_t left() const { return size - pos; }
  bool byte(uint8_t& value) {
    if (pos >= size) return false;
    value = data[pos++];
    return true;
  }
  // Compares with what is left rather than adding to pos, so a huge count cannot overflow. On
  // failure the position stays where it was.
  bool skip(uint64_t count) {
    if (count > left()) return false;
    pos += static_cast<size_t>(count);
    return true;
  }
  const uint8_t* here() const { return data + pos; }
  // Variable-length number: at most four bytes of seven bits.
  enum class VarLen { kOk, kTruncated, kTooLong };
  // Each byte adds seven low bits, and its top bit says that another follows: 0x81 0x48 gives 1 *
  // 128 + 72 = 200. A fourth byte that still has its top bit set is an error, which limits values
  // to 28 bits.
  VarLen varLen(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!byte(b)) return VarLen::kTruncated;
      value = (value << 7) | (b & 0x7f);
      if (!(b & 0x80)) return VarLen::kOk;
    }
    return VarLen::kTooLong;
  }

 private:
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};

}  // namespace

// Returns false so that callers can leave with "return fail(...)".
bool MidiFile::fail(std::string text) {
  errorText = std::move(text);
  merged.clear();
  tempos.clear();
  signatures.clear();
  return false;
}

bool MidiFile::load(const std::string& path) {
  errorText.clear();
  // Opened at the end so that tellg() gives the size, which is checked against the limit before
  // any memory is allocated for it.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return fail(std::string("cannot open: ") + strerror(errno));
  std::streamoff size = file.tellg();
  if (size < 0) return fail("cannot read the file");
  if (static_cast<uint64_t>(size) > kMaxFileBytes) return fail("file too large for a MIDI file");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.seekg(0);
  // An empty file skips the read and is turned down by parse() for its missing header.
  if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size))
    return fail("cannot read the file");
  return parse(bytes);
}

bool MidiFile::parse(const uint8_t* data, size_t size) {
  errorText.clear();
  merged.clear();
  tempos.clear();
  signatures.clear();
  length = 0.0;
  if (!data || size < 8 || memcmp(data, "MThd", 4) != 0)
    return fail("not a MIDI file (no MThd header)");
  uint32_t headerLength = readBig32(data + 4);
  if (headerLength < 6) return fail("bad MIDI header length " + std::to_string(headerLength));
  // Together with the minimum of 6, this guarantees that the three fields below lie inside the
  // data. A longer header is accepted and its extra bytes are skipped.
  if (headerLength > size - 8) return fail("truncated MIDI header chunk");
  fileFormat = readBig16(data + 8);
  tracks = readBig16(data + 10);
  uint16_t division = readBig16(data + 12);
  if (fileFormat > 1)
    return fail("unsupported MIDI file format " + std::to_string(fileFormat) + " (0 and 1 only)");
  if (tracks == 0) return fail("the MIDI file holds no tracks");
  // After a good header exactly one of these two is non-zero; the timing code tests quarterTicks
  // to tell musical ticks from SMPTE ticks.
  quarterTicks = 0;
  secondsPerTickSmpte = 0.0;
  // With the top bit set, the high byte is the negated frame rate and the low byte the ticks per
  // frame. For 0xE728 that is 25 frames of 40 ticks, so a tick lasts 1 / 1000 second.
  if (division & 0x8000) {
    int framesPerSecond = -static_cast<int8_t>(division >> 8);
    int ticksPerFrame = division & 0xff;
    if ((framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 &&
         framesPerSecond != 30) ||
        ticksPerFrame == 0)
      return fail("bad SMPTE time division " + hexByte(division >> 8) + hexByte(division));
    // The value 29 stands for the 29.97 rate, which is exactly 30000 / 1001.
    double frameRate = framesPerSecond == 29 ? 30000.0 / 1001.0 : framesPerSecond;
    secondsPerTickSmpte = 1.0 / (frameRate * ticksPerFrame);
  } else {
    if (division == 0) return fail("bad time division 0");
    quarterTicks = division;
  }

  std::vector<RawEvent> raw;
  // The furthest tick reached by any track. It includes the delta before an end-of-track event, so
  // the length can run past the last note.
  uint64_t endTick = 0;
  size_t pos = 8 + static_cast<size_t>(headerLength);
  int found = 0;
  // Stops as soon as the announced number of tracks is read; bytes after them are not looked at.
  while (found < tracks) {
    if (pos >= size) break;
    if (size - pos < 8) return fail("truncated chunk header at byte " + std::to_string(pos));
    const uint8_t* id = data + pos;
    uint32_t chunkLength = readBig32(data + pos + 4);
    size_t available = size - pos - 8;
    // Checked against the bytes left, so advancing by the chunk length below cannot carry pos past
    // size.
    if (chunkLength > available)
      return fail("truncated chunk " + chunkName(id) + " at byte " + std::to_string(pos) +
                  " (length " + std::to_string(chunkLength) + ", " + std::to_string(available) +
                  " bytes left)");
    // Chunks of another kind are stepped over by their length and do not count as tracks.
    if (memcmp(id, "MTrk", 4) == 0) {
      if (!readTrack(data + pos + 8, chunkLength, pos + 8, found, raw, endTick)) return false;
      ++found;
    }
    pos += 8 + static_cast<size_t>(chunkLength);
  }
  if (found < tracks)
    return fail("the header announces " + std::to_string(tracks) + " tracks but the file holds " +
                std::to_string(found));
  buildTimeline(raw, endTick);
  return true;
}

// Appends one track's channel messages, tempos and time signatures to out, with ticks summed from
// 0 for this track. fileOffset is where the track's data starts in the file, so that messages can
// name absolute byte positions.
bool MidiFile::readTrack(const uint8_t* data, size_t size, size_t fileOffset, int track,
                         std::vector<RawEvent>& out, uint64_t& endTick) {
  ByteReader reader(data, size);
  std::string where = "track " + std::to_string(track + 1) + ": ";
  auto at = [&](size_t position) { return " at byte " + std::to_string(fileOffset + position); };
  uint64_t tick = 0;
  uint8_t running = 0;  // running status; kept across meta events, cleared by system exclusive
  while (reader.left() > 0) {
    size_t eventStart = reader.position();
    uint32_t delta = 0;
    ByteReader::VarLen result = reader.varLen(delta);
    if (result == ByteReader::VarLen::kTooLong)
      return fail(where + "bad variable-length number" + at(eventStart));
    if (result == ByteReader::VarLen::kTruncated)
      return fail(where + "truncated event" + at(eventStart));
    tick += delta;
    // Done before the event is known, so that skipped events and the end of the track count too.
    endTick = std::max(endTick, tick);

    uint8_t first = 0;
    if (!reader.byte(first)) return fail(where + "truncated event" + at(eventStart));

    if (first < 0xf0) {
      RawEvent entry;
      MidiEvent& event = entry.event;
      uint8_t dataByte = 0;
      bool haveData = false;
      // A first byte below 0x80 is already data, and the last channel status applies again. After
      // 90 3C 64, an event of 3E 64 is read as 90 3E 64, so the byte already taken must become the
      // first value.
      if (first < 0x80) {
        if (!running)
          return fail(where + "running status without a previous status" + at(eventStart));
        event.status = running;
        dataByte = first;
        haveData = true;
      } else {
        event.status = first;
        running = first;
      }
      // Program change and channel pressure carry one data byte, the other channel messages two.
      int dataCount = (event.type() == 0xc0 || event.type() == 0xd0) ? 1 : 2;
      uint8_t values[2] = {0, 0};
      for (int i = 0; i < dataCount; ++i) {
        if (i == 0 && haveData) {
          values[0] = dataByte;
          continue;
        }
        if (!reader.byte(values[i])) return fail(where + "truncated event" + at(eventStart));
        // Data bytes have the top bit clear. The byte has already been consumed, hence the
        // position minus one in the message.
        if (values[i] & 0x80)
          return fail(where + "status byte " + hexByte(values[i]) + " inside a message" +
                      at(reader.position() - 1));
      }
      event.tick = tick;
      event.data1 = values[0];
      event.data2 = values[1];
      event.size = static_cast<uint8_t>(1 + dataCount);
      event.track = static_cast<uint16_t>(track);
      out.push_back(entry);
      continue;
    }

    // The content is skipped and produces no entry, but its delta has already moved the tick.
    if (first == 0xf0 || first == 0xf7) {
      running = 0;
      uint32_t dumpLength = 0;
      if (reader.varLen(dumpLength) != ByteReader::VarLen::kOk || !reader.skip(dumpLength))
        return fail(where + "truncated system exclusive event" + at(eventStart));
      continue;
    }

    if (first == 0xff) {
      uint8_t metaType = 0;
      uint32_t metaLength = 0;
      // The length is checked before the body is used, so the indexing below stays inside the
      // chunk and the skip cannot fail.
      if (!reader.byte(metaType) || reader.varLen(metaLength) != ByteReader::VarLen::kOk ||
          metaLength > reader.left())
        return fail(where + "truncated meta event" + at(eventStart));
      const uint8_t* body = reader.here();
      reader.skip(metaLength);
      if (metaType == 0x2f) return true;  // end of track; anything after it is not played
      // Three bytes hold the microseconds per quarter note: 07 A1 20 is 500000, or 120 BPM. Zero
      // is refused because positions in quarter notes are found by dividing by this value.
      if (metaType == 0x51 && metaLength == 3) {
        uint32_t micros = (uint32_t{body[0]} << 16) | (uint32_t{body[1]} << 8) | body[2];
        if (micros == 0) return fail(where + "tempo of 0 microseconds" + at(eventStart));
        RawEvent entry;
        entry.event.tick = tick;
        entry.event.track = static_cast<uint16_t>(track);
        entry.isTempo = true;
        entry.microsPerQuarter = micros;
        out.push_back(entry);
      } else if (metaType == 0x58 && metaLength >= 2 && body[0] > 0 && body[1] <= 6) {
        RawEvent entry;
        entry.event.tick = tick;
        entry.event.track = static_cast<uint16_t>(track);
        entry.isTimeSignature = true;
        entry.numerator = body[0];
        // The file stores the denominator as a power of two: bytes 6 and 3 mean 6/8. The limit of
        // 6 on the exponent makes 64 the largest.
        entry.denominator = 1 << body[1];
        out.push_back(entry);
      }
      continue;
    }

    return fail(where + "unexpected status " + hexByte(first) + at(eventStart));
  }
  // A track whose bytes run out between events is accepted even without an end-of-track event.
  return true;
}

void MidiFile::buildTimeline(std::vector<RawEvent>& raw, uint64_t endTick) {
  // Tracks were appended one after the other, so a stable sort by tick merges them and keeps
  // the file's order for events at the same tick (earlier track first).
  std::stable_sort(raw.begin(), raw.end(), [](const RawEvent& a, const RawEvent& b) {
    return a.event.tick < b.event.tick;
  });

  // An entry at tick 0 means that every tick has a tempo in force; a tempo event at tick 0
  // overwrites it.
  tempos.assign(1, TempoChange{0, 0.0, 0.0, kDefaultMicrosPerQuarter});
  for (const RawEvent& entry : raw) {
    if (!entry.isTempo) continue;
    uint64_t tick = entry.event.tick;
    TempoChange& last = tempos.back();
    if (tick == last.tick) {  // a later change at the same tick wins
      last.microsPerQuarter = entry.microsPerQuarter;
      continue;
    }
    TempoChange change;
    change.tick = tick;
    change.microsPerQuarter = entry.microsPerQuarter;
    if (quarterTicks > 0) {
      // Adds the time since the previous change at the previous tempo. With 480 ticks per quarter
      // and 500000 microseconds, a change at tick 960 falls at 1.0 second and quarter note 2.0.
      change.seconds = last.seconds + static_cast<double>(tick - last.tick) *
                                          last.microsPerQuarter / (1.0e6 * quarterTicks);
      change.ppq = static_cast<double>(tick) / quarterTicks;
    } else {
      // SMPTE ticks have a fixed duration, so here the tempo affects only the quarter-note
      // position: 2 seconds at 500000 add 4 quarters.
      change.seconds = static_cast<double>(tick) * secondsPerTickSmpte;
      change.ppq = last.ppq + (change.seconds - last.seconds) * 1.0e6 / last.microsPerQuarter;
    }
    tempos.push_back(change);
  }

  signatures.assign(1, TimeSignatureChange{});
  for (const RawEvent& entry : raw) {
    if (!entry.isTimeSignature) continue;
    TimeSignatureChange change;
    change.tick = entry.event.tick;
    // Going through seconds works for both kinds of tick, but needs the finished tempo map.
    change.ppq = ppqAt(secondsAtTick(change.tick));
    change.numerator = entry.numerator;
    change.denominator = entry.denominator;
    if (change.tick == signatures.back().tick)
      signatures.back() = change;
    else
      signatures.push_back(change);
  }

  merged.clear();
  merged.reserve(raw.size());
  for (RawEvent& entry : raw) {
    if (entry.isTempo || entry.isTimeSignature) continue;
    entry.event.seconds = secondsAtTick(entry.event.tick);
    merged.push_back(entry.event);
  }
  length = secondsAtTick(endTick);
}

// Needs the tempo map from buildTimeline() when ticks are musical. Its first entry is at tick 0,
// so upper_bound never returns the beginning and next - 1 exists. A change exactly at the tick is
// already in force.
double MidiFile::secondsAtTick(uint64_t tick) const {
  if (quarterTicks <= 0) return static_cast<double>(tick) * secondsPerTickSmpte;
  auto next = std::upper_bound(tempos.begin(), tempos.end(), tick,
                               [](uint64_t t, const TempoChange& c) { return t < c.tick; });
  const TempoChange& segment = *(next - 1);
  return segment.seconds + static_cast<double>(tick - segment.tick) * segment.microsPerQuarter /
                               (1.0e6 * quarterTicks);
}

// Times before the first change get the first entry, and without a loaded file a fixed 120 BPM
// entry is returned. A reference into the map lasts only until the next parse.
const TempoChange& MidiFile::tempoAtSeconds(double seconds) const {
  static const TempoChange kDefault{0, 0.0, 0.0, kDefaultMicrosPerQuarter};
  if (tempos.empty()) return kDefault;
  auto next = std::upper_bound(tempos.begin(), tempos.end(), seconds,
                               [](double s, const TempoChange& c) { return s < c.seconds; });
  return next == tempos.begin() ? tempos.front() : *(next - 1);
}

double MidiFile::tempoAt(double seconds) const {
  return tempoAtSeconds(seconds).bpm();
}

// Negative times count as 0. If a tempo of 250000 starts at 1.0 second and quarter note 2.0, then
// 1.5 seconds gives 2.0 + 0.5 * 4 = 4.0.
double MidiFile::ppqAt(double seconds) const {
  seconds = std::max(seconds, 0.0);
  const TempoChange& segment = tempoAtSeconds(seconds);
  return segment.ppq + (seconds - segment.seconds) * 1.0e6 / segment.microsPerQuarter;
}

const TimeSignatureChange& MidiFile::timeSignatureAt(double ppq) const {
  static const TimeSignatureChange kDefault{};
  if (signatures.empty()) return kDefault;
  auto next = std::upper_bound(signatures.begin(), signatures.end(), ppq,
                               [](double p, const TimeSignatureChange& c) { return p < c.ppq; });
  return next == signatures.begin() ? signatures.front() : *(next - 1);
}

// Bars are counted from the signature change in force, not from the start of the file. With 6/8
// from quarter note 12 a bar lasts 6 * 4 / 8 = 3 quarters, so position 16 lies in the bar that
// starts at 15. Positions at or before the change return the change itself.
double MidiFile::barStartAt(double ppq) const {
  const TimeSignatureChange& signature = timeSignatureAt(ppq);
  double barLength = signature.numerator * 4.0 / signature.denominator;
  if (barLength <= 0.0 || ppq <= signature.ppq) return signature.ppq;
  return signature.ppq + std::floor((ppq - signature.ppq) / barLength) * barLength;
}
