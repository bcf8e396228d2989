/*
 * Supplies the factory library tests with paths, files, songs and measurements. Paths derive from
 * macros set by the build, and scratchFolder gives one folder per process for whatever the tests
 * write. A song goes from a list of notes through midiFile and writeBytes to a renderer run by the
 * test, and readWav brings the audio back. fingerprint reduces such audio to levels in decibels,
 * and distance compares two of those. A file that cannot be opened for reading yields empty data
 * and no exception, so callers check sizes or the sample rate before they go on.
 */
#include "FactoryLibrarySupport.h"

#ifndef _WIN32
#include <sndfile.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/ScratchFolder.h"
#include "support/Measure.h"
#include "vst/FxpHeader.h"

namespace fs = std::filesystem;

namespace factorytest {

namespace {

// Silence counts as this level instead of minus infinity, which keeps differences between levels
// finite.
constexpr double kFloorDb = -120.0;
constexpr double kFrameSeconds = 0.1;
// From 40 to 16000 Hz is a factor of 400, so each of the 48 bands spans a little over two
// semitones.
constexpr int kBandCount = 48;
constexpr double kLowestBandHz = 40.0;
constexpr double kHighestBandHz = 16000.0;
// At 44.1 kHz a segment lasts about 0.19 seconds and its bins lie about 5.4 Hz apart.
constexpr int kWindowSamples = 8192;
// Where both sounds are at or below this level, distance leaves the value out, so near-silence
// does not thin out the mean.
constexpr double kAudibleDb = -80.0;

// Full scale, 1.0, gives 0 dB and 0.1 gives -20 dB. Zero and negative input go straight to the
// floor, since their logarithm is not finite.
double toDb(double amplitude) {
  return amplitude > 0.0 ? std::max(kFloorDb, 20.0 * std::log10(amplitude)) : kFloorDb;
}

// Takes only .fxp files lying directly in the folder. The directory iterator promises no order, so
// the list is sorted by name to be the same on each system.
std::vector<FactoryProgram> programsOf(const fs::path& folder, const std::string& bank) {
  std::vector<FactoryProgram> programs;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".fxp") continue;
    programs.push_back({bank, entry.path().stem().string(), entry.path().string()});
  }
  std::sort(programs.begin(), programs.end(),
            [](const FactoryProgram& a, const FactoryProgram& b) { return a.name < b.name; });
  return programs;
}

// Power of every bin of a Hann-windowed segment of kWindowSamples.
std::vector<double> binPowers(const float* samples) {
  return testsupport::powerSpectrum(samples, kWindowSamples);
}

}  // namespace

std::string buildFolder() {
  // The built plug-in lies at the top of the build folder; the factory programs and the compiler
  // are found relative to it.
  return fs::path(ORBEX_PLUGIN_PATH).parent_path().string();
}

std::string factoryFolder() {
  return buildFolder() + "/OrbexFx/DemoFx";
}

std::string compilerPath() {
  return buildFolder() + "/tools/orbex-compile-presets";
}

std::string renderPath() {
  return ORBEX_RENDER_PATH;
}

std::string presetSourceFolder() {
  return std::string(ORBEX_SOURCE_DIR) + "/presets";
}

// Starter programs come first, with an empty bank name, then the bank folders in order of their
// paths, each sorted by program name.
std::vector<FactoryProgram> factoryPrograms() {
  std::vector<FactoryProgram> all = programsOf(factoryFolder(), "");
  std::vector<fs::path> banks;
  for (const fs::directory_entry& entry : fs::directory_iterator(factoryFolder()))
    if (entry.is_directory()) banks.push_back(entry.path());
  std::sort(banks.begin(), banks.end());
  for (const fs::path& bank : banks) {
    std::vector<FactoryProgram> programs = programsOf(bank, bank.filename().string());
    all.insert(all.end(), programs.begin(), programs.end());
  }
  return all;
}

// Returns the chunk without its header, and drops any bytes behind it. The result is empty if the
// file is missing or shorter than the header, or if the header's chunk size is 0 or more than the
// file holds.
std::vector<uint8_t> programChunk(const std::string& fxpPath) {
  const std::vector<uint8_t> bytes = readBytes(fxpPath);
  constexpr size_t kHeader = FxpHeader::kSize;
  if (bytes.size() < kHeader) return {};
  const uint32_t size = FxpHeader::read(bytes.data()).chunkSize;
  // The length check above keeps this subtraction from wrapping below zero.
  if (size == 0 || size > bytes.size() - kHeader) return {};
  return std::vector<uint8_t>(bytes.begin() + kHeader, bytes.begin() + kHeader + size);
}

std::string scratchFolder() {
  // The static is set up once, on the first call, so later calls return the same folder. An
  // ORBEX_TEST_TMP that is set but empty counts as not set.
  static const std::string folder = [] {
    const char* base = std::getenv("ORBEX_TEST_TMP");
    const fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
    fs::create_directories(root);
    std::string made;
    if (!testing_support::makeUniqueFolder(root, "factory-", made))
      throw std::runtime_error("cannot make a scratch folder");
    return made;
  }();
  return folder;
}

void writeFile(const std::string& path, const std::string& content) {
  // Binary mode keeps line feeds as they are on Windows. The folder has to exist already.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>());
}

// Makes a format 0 file with a single track. A note at 1.5 seconds lasting 0.5 becomes a note-on
// at tick 1440 and a note-off at tick 1920.
std::vector<uint8_t> midiFile(const std::vector<Note>& notes) {
  constexpr double kTicksPerSecond = 960.0;  // 480 per quarter note at 120 BPM
  struct Event {
    uint32_t tick;
    uint8_t status, data1, data2;
  };
  std::vector<Event> events;
  for (const Note& note : notes) {
    const auto on = static_cast<uint32_t>(std::lround(note.start * kTicksPerSecond));
    const auto off =
        static_cast<uint32_t>(std::lround((note.start + note.length) * kTicksPerSecond));
    events.push_back({on, static_cast<uint8_t>(0x90 | note.channel),
                      static_cast<uint8_t>(note.note), static_cast<uint8_t>(note.velocity)});
    events.push_back(
        {off, static_cast<uint8_t>(0x80 | note.channel), static_cast<uint8_t>(note.note), 0});
  }
  // Stable, so events on one tick keep the order of the notes. When a key ends just where it is
  // struck again, the release comes first as long as the earlier note is listed first; the other
  // way round it would cut off the new note.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick < b.tick; });
  std::vector<uint8_t> track;
  // Writes a MIDI variable-length number: seven bits to a byte, highest group first, the top bit
  // set on all bytes but the last. 960 is 7 * 128 + 64 and becomes 0x87 0x40. Zero still takes one
  // byte, hence the do loop, and five groups are enough for 32 bits.
  auto varLength = [&track](uint32_t value) {
    uint8_t bytes[5];
    int count = 0;
    do {
      bytes[count++] = static_cast<uint8_t>(value & 0x7f);
      value >>= 7;
    } while (value);
    while (count > 0) {
      const uint8_t byte = bytes[--count];
      track.push_back(count > 0 ? static_cast<uint8_t>(byte | 0x80) : byte);
    }
  };
  varLength(0);
  track.insert(track.end(), {0xff, 0x51, 0x03, 0x07, 0xa1, 0x20});  // 500000 us per quarter
  uint32_t now = 0;
  for (const Event& event : events) {
    // The file stores the time since the previous event. The sort above keeps this difference from
    // going below zero.
    varLength(event.tick - now);
    now = event.tick;
    track.insert(track.end(), {event.status, event.data1, event.data2});
  }
  varLength(0);
  track.insert(track.end(), {0xff, 0x2f, 0x00});
  // Header length 6, format 0, one track, and 0x01e0 = 480 ticks per quarter.
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0};
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  // Taken only now, because the length includes the end-of-track event; it is written highest byte
  // first.
  const uint32_t length = static_cast<uint32_t>(track.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    file.push_back(static_cast<uint8_t>(length >> shift));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

#ifdef _WIN32
namespace {

// Builds the value from the last byte down: 0x10 0x27 gives 0x2710. The cast to uint8_t keeps
// bytes above 0x7f from being sign-extended. The caller makes sure that the range lies inside the
// text.
uint32_t littleEndian(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

}  // namespace

// Windows has no libsndfile here: the RIFF files orbex-render writes (16- and 24-bit PCM, 32-bit
// float), read as libsndfile reads them (integers scaled by 1/32768 and 1/8388608).
WavData readWav(const std::string& path) {
  WavData data;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return data;
  int format = 0, bits = 0, channels = 0, rate = 0;
  // Goes from chunk to chunk: four bytes of id, four of size, then the body. Unknown chunks are
  // skipped, and the format has to come before the data, as channels is still 0 until then.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = littleEndian(bytes, at + 4, 4);
    const size_t body = at + 8;
    if (size > bytes.size() - body) return data;
    if (id == "fmt " && size >= 16) {
      format = static_cast<int>(littleEndian(bytes, body, 2));
      channels = static_cast<int>(littleEndian(bytes, body + 2, 2));
      rate = static_cast<int>(littleEndian(bytes, body + 4, 4));
      bits = static_cast<int>(littleEndian(bytes, body + 14, 2));
    } else if (id == "data" && channels > 0) {
      const int width = bits / 8;
      // Format 1 is integer PCM and 3 is float. Passing this check also means that width is 2, 3
      // or 4, so the division below is never by zero.
      if (!((format == 1 && (bits == 16 || bits == 24)) || (format == 3 && bits == 32)))
        return data;
      data.channels = channels;
      data.rate = rate;
      // Counts whole frames only: 10 bytes of 16-bit stereo hold 2 frames, so 4 samples are read
      // and 2 bytes are left over.
      const size_t count = size / static_cast<size_t>(width * channels) * channels;
      data.samples.resize(count);
      for (size_t i = 0; i < count; ++i) {
        const uint32_t word = littleEndian(bytes, body + i * width, width);
        if (format == 3) {
          std::memcpy(&data.samples[i], &word, sizeof word);
        } else {
          const int shift = 32 - bits;  // sign-extend from the sample's width
          // For 24 bits, 0xffffff moves up to 0xffffff00 and back down to -1, where the plain word
          // would read as 16777215.
          const int32_t value = static_cast<int32_t>(word << shift) >> shift;
          data.samples[i] = static_cast<float>(value) / static_cast<float>(1u << (bits - 1));
        }
      }
      return data;
    }
    // RIFF pads a chunk of odd size with one byte that its size does not count.
    at = body + size + (size & 1);
  }
  return data;
}
#else
WavData readWav(const std::string& path) {
  WavData data;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return data;
  data.channels = info.channels;
  data.rate = info.samplerate;
  data.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  // Both counts are in frames, not samples. Fewer may arrive than the header announces, so the
  // vector is then cut to what was read.
  const sf_count_t read = sf_readf_float(file, data.samples.data(), info.frames);
  data.samples.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
  sf_close(file);
  return data;
}
#endif

namespace {

// The level of each of kBandCount equal bands on a logarithmic scale, averaged over the
// segments between from and to: bands rather than single frequencies, so a sound a few cents
// off (per-note variations) keeps its spectrum.
std::vector<double> spectrum(const std::vector<float>& mono, size_t from, size_t to,
                             double sampleRate) {
  std::vector<double> energy(kBandCount, 0.0);
  int segments = 0;
  // Only whole segments inside the range count; one second at 44.1 kHz holds five. With none, all
  // bands end up at the floor.
  for (size_t start = from; start + kWindowSamples <= std::min(to, mono.size());
       start += kWindowSamples, ++segments) {
    const std::vector<double> powers = binPowers(&mono[start]);
    // Starts at bin 1, because bin 0 is 0 Hz and has no logarithm.
    for (size_t k = 1; k < powers.size(); ++k) {
      const double hz = k * sampleRate / kWindowSamples;
      // 800 Hz is 20 times the lowest band edge, and 20 is the square root of 400, so it lands
      // halfway, at position 24.
      const double position =
          std::log(hz / kLowestBandHz) / std::log(kHighestBandHz / kLowestBandHz) * kBandCount;
      // Has to come before the cast below, which would otherwise index outside the 48 bands: 40 Hz
      // is still in, 16000 Hz is out.
      if (position < 0.0 || position >= kBandCount) continue;
      energy[static_cast<size_t>(position)] += powers[k];
    }
  }
  std::vector<double> bands;
  const double scale = 4.0 / (double{kWindowSamples} * kWindowSamples);
  // Dividing by the number of segments keeps the level of a steady sound independent of the
  // range's length; the root turns power back into the amplitude toDb expects.
  for (double e : energy) bands.push_back(toDb(segments ? std::sqrt(e * scale / segments) : 0.0));
  return bands;
}

// Adds to the caller's sum and count, so several lists can share one mean. Lists of different
// length are compared as far as the shorter goes.
void addDifferences(const std::vector<double>& a, const std::vector<double>& b, double& sum,
                    size_t& count) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    // One audible side is enough to count: -20 against -120 adds the full 100 dB.
    if (std::max(a[i], b[i]) <= kAudibleDb) continue;
    sum += std::fabs(a[i] - b[i]);
    ++count;
  }
}

}  // namespace

Fingerprint fingerprint(const std::vector<float>& mono, double sampleRate, double heldFrom,
                        double heldTo) {
  Fingerprint print;
  const size_t frame = static_cast<size_t>(kFrameSeconds * sampleRate);
  for (size_t start = 0; start + frame <= mono.size(); start += frame) {
    double sum = 0.0;
    for (size_t i = start; i < start + frame; ++i) sum += double{mono[i]} * mono[i];
    print.levels.push_back(toDb(std::sqrt(sum / frame)));
  }
  // The range is exactly one segment long, so the attack is the spectrum of the first 8192 samples
  // alone.
  print.attack = spectrum(mono, 0, kWindowSamples, sampleRate);
  print.held = spectrum(mono, static_cast<size_t>(heldFrom * sampleRate),
                        static_cast<size_t>(heldTo * sampleRate), sampleRate);
  return print;
}

// The mean difference in decibels over all values compared, so each level frame weighs as much as
// each band. The result is 0 for equal prints, and also when neither holds anything audible.
double distance(const Fingerprint& a, const Fingerprint& b) {
  double sum = 0.0;
  size_t count = 0;
  addDifferences(a.levels, b.levels, sum, count);
  addDifferences(a.attack, b.attack, sum, count);
  addDifferences(a.held, b.held, sum, count);
  return count ? sum / count : 0.0;
}

}  // namespace factorytest
