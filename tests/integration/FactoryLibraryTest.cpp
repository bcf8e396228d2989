// The factory library as a host meets it: the program files beside the built Orbex.so, each
// loaded into a fresh instance the way a host loads an FXP file (its chunk through
// effSetChunk) and heard playing a chord.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "FactoryLibrarySupport.h"
#include "support/Measure.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

namespace fs = std::filesystem;
using namespace factorytest;
using testsupport::PluginRig;
using testsupport::RigOptions;

constexpr float kRate = 44100.0f;
constexpr double kHoldSeconds = 2.0;
constexpr double kReleaseSeconds = 1.5;
constexpr int kChord[] = {48, 52, 55, 60};
constexpr int kVelocity = 100;
// A chord whose loudest 100 ms stay below this (-40 dBFS) is not heard.
constexpr float kAudibleRms = 0.01f;
// Fingerprints closer than this (mean dB) are one sound.
constexpr double kSameSound = 3.0;
constexpr size_t kMinimumPrograms = 64;
constexpr size_t kMinimumBanks = 5;
constexpr size_t kMaxNameLength = 27;

struct ChordRender {
  bool loaded = false;
  std::vector<float> left, right, mono;
};

int frames(double seconds) {
  return static_cast<int>(seconds * kRate);
}

// A fresh instance of the built library (whose first resume loads the starter set's first
// program), then the program file's chunk as a host gives it, then the chord.
ChordRender playChord(const std::string& pluginPath, const std::string& fxpPath) {
  ChordRender result;
  RigOptions options = RigOptions::library(pluginPath);
  options.sampleRate = kRate;
  PluginRig rig(options);
  if (!rig.start()) return result;
  if (!fxpPath.empty()) {
    const std::vector<uint8_t> chunk = programChunk(fxpPath);
    result.loaded = !chunk.empty() && rig.plugin().setChunk(chunk, true) > 0;
    if (!result.loaded) return result;
  }
  result.loaded = true;
  for (int note : kChord) rig.noteOn(0, note, kVelocity);
  testsupport::Rendered held = rig.render(frames(kHoldSeconds));
  for (int note : kChord) rig.noteOff(0, note);
  testsupport::Rendered released = rig.render(frames(kReleaseSeconds));
  result.left = held.left;
  result.left.insert(result.left.end(), released.left.begin(), released.left.end());
  result.right = held.right;
  result.right.insert(result.right.end(), released.right.begin(), released.right.end());
  for (size_t i = 0; i < result.left.size(); ++i)
    result.mono.push_back(0.5f * (result.left[i] + result.right[i]));
  return result;
}

std::string label(const FactoryProgram& program) {
  return program.bank.empty() ? program.name : program.bank + "/" + program.name;
}

// Every program rendered once, shared by the tests below.
const std::map<std::string, ChordRender>& libraryRenders() {
  static const std::map<std::string, ChordRender> renders = [] {
    testsupport::ScratchConfig config;
    std::map<std::string, ChordRender> all;
    for (const FactoryProgram& program : factoryPrograms())
      all[label(program)] = playChord(ORBEX_PLUGIN_PATH, program.path);
    return all;
  }();
  return renders;
}

Fingerprint printOf(const ChordRender& render) {
  return fingerprint(render.mono, kRate, 0.2, kHoldSeconds);
}

TEST(FactoryLibrary, EveryTextIsCompiledIntoAProgramFileNamedAfterIt) {
  std::set<std::string> texts, files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(presetSourceFolder())) {
    if (entry.path().extension() != ".txt") continue;
    fs::path relative = fs::relative(entry.path(), presetSourceFolder());
    texts.insert(relative.replace_extension("").generic_string());  // "Bank/Name"
  }
  std::set<std::string> banks;
  for (const FactoryProgram& program : factoryPrograms()) {
    files.insert(label(program));
    if (!program.bank.empty()) banks.insert(program.bank);
    EXPECT_LE(program.name.size(), kMaxNameLength) << label(program);

    // The FXP header as the plug-in writes it: big-endian words, the size field left at 0, the
    // program name zero-padded in its 28 bytes.
    const std::vector<uint8_t> bytes = readBytes(program.path);
    ASSERT_GE(bytes.size(), 60u) << label(program);
    const std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 28);
    const std::vector<uint8_t> expected = {'C', 'c', 'n', 'K', 0, 0, 0,   0,   'F', 'P',
                                           'C', 'h', 0,   0,   0, 1, 'Q', 'R', 'T', 'P',
                                           0,   0,   0,   1,   0, 0, 0,   1};
    EXPECT_EQ(header, expected) << label(program);
    std::string name(reinterpret_cast<const char*>(&bytes[28]), 28);
    EXPECT_EQ(name, program.name + std::string(28 - program.name.size(), '\0')) << label(program);
    EXPECT_FALSE(programChunk(program.path).empty()) << label(program);
  }
  EXPECT_EQ(files, texts);
  EXPECT_GE(files.size(), kMinimumPrograms);
  EXPECT_GE(banks.size(), kMinimumBanks);
}

TEST(FactoryLibrary, EveryProgramLoadsAndPlaysAChordWithoutClippingOrSilence) {
  ASSERT_GE(libraryRenders().size(), kMinimumPrograms);
  for (const auto& [name, render] : libraryRenders()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(render.loaded);
    ASSERT_TRUE(testsupport::allFinite(render.left));
    ASSERT_TRUE(testsupport::allFinite(render.right));
    const float peak = std::max(testsupport::peak(render.left), testsupport::peak(render.right));
    EXPECT_LT(peak, 1.0f) << 20.0 * std::log10(peak) << " dBFS";
    // The chord is heard: its loudest tenth of a second while held is above -40 dBFS.
    const size_t frame = static_cast<size_t>(0.1 * kRate);
    float loudest = 0.0f;
    for (size_t start = 0; start + frame <= static_cast<size_t>(frames(kHoldSeconds));
         start += frame) {
      const std::vector<float> part(render.mono.begin() + start,
                                    render.mono.begin() + start + frame);
      loudest = std::max(loudest, testsupport::rms(part));
    }
    EXPECT_GT(loudest, kAudibleRms);
  }
}

TEST(FactoryLibrary, RendersOfOneProgramAgreeWhileAnyTwoProgramsSoundDifferent) {
  // The measure first: a program heard twice, with its per-note random variations, counts as one
  // sound.
  for (const char* repeated :
       {"Pad/Warm Analog Pad", "Keys and Plucks/Toy Piano", "Keys and Plucks/Harpsichord",
        "Lead/Vintage Mono", "Bass/Finger Bass"}) {
    const auto found = libraryRenders().find(repeated);
    ASSERT_NE(found, libraryRenders().end()) << repeated;
    const fs::path path = fs::path(factoryFolder()) / (std::string(repeated) + ".fxp");
    testsupport::ScratchConfig config;
    const ChordRender again = playChord(ORBEX_PLUGIN_PATH, path.string());
    ASSERT_TRUE(again.loaded) << repeated;
    EXPECT_LT(distance(printOf(found->second), printOf(again)), kSameSound) << repeated;
  }

  std::vector<std::pair<std::string, Fingerprint>> prints;
  for (const auto& [name, render] : libraryRenders()) prints.emplace_back(name, printOf(render));
  for (size_t a = 0; a < prints.size(); ++a) {
    for (size_t b = a + 1; b < prints.size(); ++b) {
      EXPECT_GT(distance(prints[a].second, prints[b].second), kSameSound)
          << prints[a].first << " and " << prints[b].first << " sound the same";
    }
  }
}

TEST(FactoryLibrary, TheHostListsTheStarterSetAndItsFirstProgramIsTheDefaultSound) {
  testsupport::ScratchConfig config;
  std::vector<std::string> starter;
  for (const FactoryProgram& program : factoryPrograms())
    if (program.bank.empty()) starter.push_back(program.name);
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  std::sort(starter.begin(), starter.end(),
            [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  ASSERT_FALSE(starter.empty());
  EXPECT_EQ(starter.front(), "Init");

  PluginRig rig(RigOptions::library(ORBEX_PLUGIN_PATH));
  ASSERT_TRUE(rig.start()) << rig.error();
  for (size_t i = 0; i < starter.size(); ++i)
    EXPECT_EQ(rig.plugin().programNameIndexed(static_cast<int32_t>(i)), starter[i]) << i;
  EXPECT_EQ(rig.plugin().programNameIndexed(static_cast<int32_t>(starter.size())), "empty");

  // The same library without a preset folder beside it keeps its default sound: an instance of
  // the built library, which loaded "Init" at its first resume, plays exactly the same.
  const fs::path alone = fs::path(scratchFolder()) / "without-presets";
  fs::create_directories(alone);
  fs::copy_file(ORBEX_PLUGIN_PATH, alone / "Orbex.so", fs::copy_options::overwrite_existing);
  const ChordRender withInit = playChord(ORBEX_PLUGIN_PATH, "");
  const ChordRender withoutPresets = playChord((alone / "Orbex.so").string(), "");
  ASSERT_TRUE(withInit.loaded && withoutPresets.loaded);
  EXPECT_GT(testsupport::peak(withInit.mono), 0.01f);
  EXPECT_EQ(withInit.left, withoutPresets.left);
  EXPECT_EQ(withInit.right, withoutPresets.right);
}

}  // namespace
