/*
 * Plays factory programs and a demo song through in-process plug-in instances and reduces samples,
 * chunks and saved files to hashes that can be compared with a text record. The program functions
 * follow one path: a private configuration and a clock set by hand come first, then an instance is
 * started, given the program's chunk and, for sound, seeded and played. The demo does the same
 * once per part and streams the mixed frames to a callback, which either hashes or collects them.
 * That order matters, because an instance draws on the configuration and clock from its birth and
 * on the seed while it plays.
 */
#include "GoldenFacts.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "host/lib/MidiFile.h"
#include "host/lib/SongRenderer.h"
#include "platform/ManualClock.h"
#include "platform/ScratchFolder.h"
#include "plugin/FxpFile.h"
#include "plugin/OrbexPlugin.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace fs = std::filesystem;

namespace golden {
namespace {

constexpr uint32_t kSeed = 7;
constexpr uint32_t kClockStart = 5000;      // ms
constexpr int32_t kHeldFrames = 11025;      // 0.25 s at 44.1 kHz
constexpr int32_t kReleasedFrames = 11025;  // and as long after the keys are let go
constexpr double kDemoTailSeconds = 1.0;
constexpr const char* kAcceptedIds = "QRTP";

// The demo's parts, as scripts/demo.sh gives them: MIDI channel (1-based) and program.
struct ChannelProgram {
  int channel;
  const char* program;
};
constexpr ChannelProgram kDemoParts[] = {
    {1, "Pad/String Machine"}, {2, "Bass/Finger Bass"}, {3, "Lead/Saw Solo"}};

// A running hash: adding data in pieces gives the same result as adding it at once, so the demo's
// hash does not depend on how the renderer cuts the song into blocks.
class Fnv1a {
 public:
  void add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
  }
  std::string hex() const {
    // Sixteen digits and the terminating zero. The padding keeps leading zeros, so a state of 0x1f
    // reads "000000000000001f" and each hash has the same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash_);
    return text;
  }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::string hashOf(const std::vector<uint8_t>& bytes) {
  Fnv1a fnv;
  fnv.add(bytes.data(), bytes.size());
  return fnv.hex();
}

// Takes the whole left channel, then the whole right one. The demo is hashed as interleaved frames
// instead, so the two kinds of audio hash cannot be compared with each other.
std::string hashOf(const testsupport::Rendered& audio) {
  Fnv1a fnv;
  fnv.add(audio.left.data(), audio.left.size() * sizeof(float));
  fnv.add(audio.right.data(), audio.right.size() * sizeof(float));
  return fnv.hex();
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, just as an empty file does; the caller
  // gets no separate sign of it.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string factoryFolder() {
  // The library is looked up beside the built plug-in: for "out/x.so" this is
  // "out/OrbexFx/DemoFx".
  return (fs::path(ORBEX_PLUGIN_PATH).parent_path() / "OrbexFx" / "DemoFx").string();
}

// A started instance in this process with the program of `path` handed over as a host loads a
// program file.
bool loadProgram(testsupport::PluginRig& rig, const std::string& path, std::string& error) {
  if (!rig.start()) {
    error = rig.error();
    return false;
  }
  const std::vector<uint8_t> file = readBytes(path);
  std::vector<uint8_t> chunk;
  if (FxpFile::parse(file.data(), file.size(), kAcceptedIds, chunk) != FxpFile::Result::Ok) {
    error = path + " is no program file of Orbex";
    return false;
  }
  // The flag marks the chunk as a single program rather than a bank, as with getChunk below. Zero
  // or less counts as a refusal.
  if (rig.plugin().setChunk(chunk, true) <= 0) {
    error = "the plug-in refused " + path;
    return false;
  }
  return true;
}

// A chord and a high note a little later, held, then released.
testsupport::Rendered phrase(testsupport::PluginRig& rig) {
  // Seeding right before the notes makes the phrase independent of whatever random numbers were
  // drawn while loading or saving.
  rig.object()->random().seed(kSeed);
  for (int32_t note : {48, 55, 64}) rig.noteOn(0, note, 100);
  // Offsets count from the start of the next render: 11025 / 2 gives frame 5512, about an eighth
  // of a second after the chord.
  rig.noteOn(kHeldFrames / 2, 76, 80);
  testsupport::Rendered out = rig.render(kHeldFrames);
  // Offset 0 of the second render is frame 11025 of the joined phrase, so the releases fall
  // exactly on the seam.
  for (int32_t note : {48, 55, 64, 76}) rig.noteOff(0, note);
  testsupport::Rendered tail = rig.render(kReleasedFrames);
  out.left.insert(out.left.end(), tail.left.begin(), tail.left.end());
  out.right.insert(out.right.end(), tail.right.begin(), tail.right.end());
  return out;
}

// Looks at one folder without descending. The extension must match in case, and the order is
// whatever the file system yields; factoryPrograms sorts the result. "Finger Bass.fxp" in bank
// "Bass" gets the key "Bass/Finger Bass".
std::vector<FactoryProgram> programsIn(const fs::path& folder, const std::string& bank) {
  std::vector<FactoryProgram> programs;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".fxp") continue;
    const std::string name = entry.path().stem().string();
    programs.push_back({bank.empty() ? name : bank + "/" + name, entry.path().string()});
  }
  return programs;
}

// The demo song, each of its parts in a fresh instance; `laneWidth` 0 leaves the instances'
// own lane width. The sink gets the stereo frames as they are played.
bool playDemo(int32_t laneWidth, std::string& error,
              const std::function<void(const float*, size_t)>& sink) {
  testsupport::ScratchConfig config;
  platform::ManualClock clock(kClockStart);
  MidiFile song;
  if (!song.load(std::string(ORBEX_SOURCE_DIR) + "/demo/demo.mid")) {
    error = "demo/demo.mid: " + song.error();
    return false;
  }
  constexpr float kRate = 44100.0f;
  constexpr int kBlock = 512;
  SongRenderer renderer(song, kRate, kBlock, kDemoTailSeconds);
  // The renderer is handed a pointer to each plug-in, so the rigs sit behind unique_ptr: when the
  // vector grows, the owners move and the rigs stay where they are.
  std::vector<std::unique_ptr<testsupport::PluginRig>> parts;
  for (const ChannelProgram& part : kDemoParts) {
    parts.push_back(std::make_unique<testsupport::PluginRig>(testsupport::RigOptions::inProcess()));
    testsupport::PluginRig& rig = *parts.back();
    if (!loadProgram(rig, factoryFolder() + "/" + part.program + ".fxp", error)) return false;
    rig.object()->random().seed(kSeed);
    if (laneWidth > 0) rig.object()->orbexInstrument().setLaneWidth(laneWidth);
    // One bit per MIDI channel, the lowest for channel 1: channel 3 gives 1 << 2 = 4.
    renderer.addInstance(&rig.plugin(), static_cast<uint16_t>(1u << (part.channel - 1)));
  }
  const bool played = renderer.run([&sink](const float* frames, size_t count) {
    sink(frames, count);
    return true;
  });
  // The sinks read each frame as two floats, so a song that is not stereo counts as not played.
  if (!played || renderer.outputChannels() != 2) {
    error = "the demo song did not play: " + renderer.error();
    return false;
  }
  return true;
}

}  // namespace

std::vector<FactoryProgram> factoryPrograms() {
  std::vector<FactoryProgram> all;
  // Without this check the directory iterator would throw on a library that was not built; callers
  // get an empty list instead.
  if (!fs::is_directory(factoryFolder())) return all;
  all = programsIn(factoryFolder(), "");
  for (const fs::directory_entry& entry : fs::directory_iterator(factoryFolder())) {
    if (!entry.is_directory()) continue;
    std::vector<FactoryProgram> bank = programsIn(entry.path(), entry.path().filename().string());
    all.insert(all.end(), bank.begin(), bank.end());
  }
  // Directory order is unspecified, and the tests put each program's index in its name, so the
  // order must come from the keys.
  std::sort(all.begin(), all.end(),
            [](const FactoryProgram& a, const FactoryProgram& b) { return a.key < b.key; });
  return all;
}

Facts programFacts(const FactoryProgram& program, std::string& error) {
  testsupport::ScratchConfig config;         // no setting of an earlier program reaches this one
  platform::ManualClock clock(kClockStart);  // what the plug-in seeds itself from at birth
  testsupport::PluginRig rig(testsupport::RigOptions::inProcess());
  if (!loadProgram(rig, program.path, error)) return {};
  Facts facts;
  // Chunks and file are taken before the phrase is played, so that playing has no part in the
  // stored bytes.
  facts[program.key + "|program-chunk"] = hashOf(rig.plugin().getChunk(true));
  facts[program.key + "|bank-chunk"] = hashOf(rig.plugin().getChunk(false));
  testing_support::ScratchFolder folder;
  const std::string saved = folder / "Saved.fxp";
  if (!rig.object()->savePresetFile(saved.c_str())) {
    error = "the plug-in did not save " + saved;
    return {};
  }
  facts[program.key + "|fxp"] = hashOf(readBytes(saved));
  facts[program.key + "|audio"] = hashOf(phrase(rig));
  return facts;
}

testsupport::Rendered programAudio(const FactoryProgram& program, int32_t laneWidth,
                                   std::string& error) {
  testsupport::ScratchConfig config;
  platform::ManualClock clock(kClockStart);
  testsupport::PluginRig rig(testsupport::RigOptions::inProcess());
  if (!loadProgram(rig, program.path, error)) return {};
  rig.object()->orbexInstrument().setLaneWidth(laneWidth);
  return phrase(rig);
}

Facts demoFacts(std::string& error) {
  Fnv1a fnv;
  const bool played = playDemo(0, error, [&fnv](const float* frames, size_t count) {
    fnv.add(frames, count * 2 * sizeof(float));
  });
  if (!played) return {};
  return {{"demo|audio", fnv.hex()}};
}

std::vector<float> demoAudio(int32_t laneWidth, std::string& error) {
  std::vector<float> audio;
  // Frames arrive while the song plays, so a failure can leave part of it behind; clearing makes
  // an empty result mean failure.
  if (!playDemo(laneWidth, error, [&audio](const float* frames, size_t count) {
        audio.insert(audio.end(), frames, frames + 2 * count);
      }))
    audio.clear();
  return audio;
}

std::string recordedPath() {
  return std::string(ORBEX_SOURCE_DIR) + "/tests/golden/golden-hashes.txt";
}

// Splits at the first tab, so a key cannot contain one. Comments, empty lines and lines without a
// tab are skipped, a repeated key keeps its last hash, and a file that cannot be opened gives no
// facts.
Facts readRecorded(const std::string& path) {
  Facts facts;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    facts[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return facts;
}

bool writeRecorded(const std::string& path, const Facts& facts) {
  std::ofstream out(path, std::ios::trunc);
  out << "# Hashes of what Orbex plays and stores, written by `make golden-update` on a commit\n"
         "# whose sound and files are known to be right. Lines: key<TAB>FNV-1a 64 (hex).\n";
  for (const auto& [key, hash] : facts) out << key << '\t' << hash << '\n';
  // Flushing first brings out errors of writes still in the buffer. A file that could not be
  // opened also ends here as false.
  return static_cast<bool>(out.flush());
}

}  // namespace golden
