// The factory library held to its voicing: every program plays the standard phrase at velocity
// 100 and an eight-note chord at velocity 127 (FactoryLibraryVoicing), and the figures of all 71
// must meet the library's rules. build/tests/orbex-voicing-figures prints the same figures.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "FactoryLibrarySupport.h"
#include "FactoryLibraryVoicing.h"
#include "support/Measure.h"

namespace {

using namespace factorytest;

constexpr size_t kPrograms = 71;
// At note-off neither the largest sample step nor the loudest 20 ms may exceed the held sound's
// by more than this: a release only lets the sound go.
constexpr double kReleaseAllowance = 3.0;  // dB
// Two renders of one program differ by its per-note variations and random LFOs; they must stay
// well inside the distance that tells two programs apart.
constexpr double kSameProgram = 0.6 * kDistinctDistance;

// "Init" is the plug-in's own default sound and stays exactly that, so its level and peak are
// the engine's defaults, not the library's voicing.
bool isDefaultSound(const std::string& name) {
  return name == "Init";
}

std::string label(const FactoryProgram& program) {
  return program.bank.empty() ? program.name : program.bank + "/" + program.name;
}

// Every program rendered and measured once, shared by the tests below.
const std::map<std::string, VoicingFigures>& libraryFigures() {
  static const std::map<std::string, VoicingFigures> figures = [] {
    std::map<std::string, VoicingFigures> all;
    for (const FactoryProgram& program : factoryPrograms()) {
      const VoicingRenders renders = renderForVoicing(ORBEX_PLUGIN_PATH, program.path);
      EXPECT_TRUE(renders.loaded) << label(program);
      if (renders.loaded) all[label(program)] = measureVoicing(renders);
    }
    return all;
  }();
  return figures;
}

TEST(FactoryLibraryVoicing, EveryProgramLandsOnTheCommonLoudness) {
  // The measure first: the reference tone of the loudness standard, a full-scale 997 Hz sine,
  // reads -3.01 LUFS in one channel and 0 in both; silence reads nothing.
  std::vector<float> tone(static_cast<size_t>(3 * kVoicingRate)), silence(tone.size(), 0.0f);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] =
        static_cast<float>(std::sin(2.0 * M_PI * 997.0 * static_cast<double>(i) / kVoicingRate));
  EXPECT_NEAR(testsupport::integratedLoudness(tone, silence, kVoicingRate), -3.01, 0.05);
  EXPECT_NEAR(testsupport::integratedLoudness(tone, tone, kVoicingRate), 0.0, 0.05);
  EXPECT_EQ(testsupport::integratedLoudness(silence, silence, kVoicingRate),
            testsupport::kNoLoudness);

  ASSERT_EQ(libraryFigures().size(), kPrograms);
  for (const auto& [name, figures] : libraryFigures()) {
    if (isDefaultSound(name)) continue;
    EXPECT_NEAR(figures.loudness, kTargetLoudness, kLoudnessTolerance) << name << " (LUFS)";
  }
}

TEST(FactoryLibraryVoicing, AFullVelocityEightNoteChordPeaksBelowMinusOneDbfs) {
  ASSERT_EQ(libraryFigures().size(), kPrograms);
  for (const auto& [name, figures] : libraryFigures()) {
    if (isDefaultSound(name)) continue;
    EXPECT_LT(figures.chordPeak, kChordPeakCeiling) << name << " (dBFS)";
  }
}

TEST(FactoryLibraryVoicing, NoProgramCarriesDc) {
  ASSERT_EQ(libraryFigures().size(), kPrograms);
  for (const auto& [name, figures] : libraryFigures())
    EXPECT_LT(figures.dc, kDcCeiling) << name << " (dB below the held chord)";
}

TEST(FactoryLibraryVoicing, LettingGoNeitherClicksNorBlooms) {
  ASSERT_EQ(libraryFigures().size(), kPrograms);
  for (const auto& [name, figures] : libraryFigures()) {
    EXPECT_LT(figures.releaseStep, kReleaseAllowance) << name << ": largest step (dB)";
    EXPECT_LT(figures.releaseRise, kReleaseAllowance) << name << ": loudest 20 ms (dB)";
  }
}

TEST(FactoryLibraryVoicing, NoTwoProgramsSoundAlike) {
  // The measure first: programs with per-note variations or noise LFOs, heard twice, stay one
  // sound. (Random Bleeps plays another random melody every time, so it is left out here.)
  for (const char* repeated : {"Bass/Finger Bass", "Keys and Plucks/Toy Piano",
                               "Lead/Breathy Flute", "Effects/Wind Gusts"}) {
    const auto found = libraryFigures().find(repeated);
    ASSERT_NE(found, libraryFigures().end()) << repeated;
    const VoicingRenders again =
        renderForVoicing(ORBEX_PLUGIN_PATH, factoryFolder() + "/" + repeated + ".fxp");
    ASSERT_TRUE(again.loaded) << repeated;
    EXPECT_LT(voicingDistance(found->second, measureVoicing(again)), kSameProgram) << repeated;
  }

  std::vector<std::pair<std::string, const VoicingFigures*>> all;
  for (const auto& [name, figures] : libraryFigures()) all.emplace_back(name, &figures);
  for (size_t a = 0; a < all.size(); ++a)
    for (size_t b = a + 1; b < all.size(); ++b)
      EXPECT_GT(voicingDistance(*all[a].second, *all[b].second), kDistinctDistance)
          << all[a].first << " and " << all[b].first << " sound alike";
}

}  // namespace
