// orbex-render with the built Orbex.so: --param reaches every parameter by its host name, is
// applied after the starter program that the plug-in loads at its first resume, and --info shows
// each one's label and display as the plug-in formats them.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "support/ScratchConfig.h"

namespace {

// The left channel of a WAV file.
std::vector<float> leftChannel(const std::string& path) {
  SF_INFO info{};
  SNDFILE* wav = sf_open(path.c_str(), SFM_READ, &info);
  if (!wav) return {};
  std::vector<float> frames(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(wav, frames.data(), info.frames);
  sf_close(wav);
  std::vector<float> left;
  for (size_t i = 0; i < frames.size(); i += info.channels) left.push_back(frames[i]);
  return left;
}

// Energy of the first difference over the energy of the signal: a first-order high-pass
// measure that falls as a low-pass filter closes.
double brightness(const std::vector<float>& samples) {
  double energy = 0.0, differenceEnergy = 0.0;
  for (size_t i = 1; i < samples.size(); ++i) {
    energy += double(samples[i]) * samples[i];
    double difference = double(samples[i]) - samples[i - 1];
    differenceEnergy += difference * difference;
  }
  return energy > 0.0 ? differenceEnergy / energy : 0.0;
}

// One row of --info's parameter table.
std::string row(int index, const char* name, const char* label, const char* display) {
  char line[128];
  std::snprintf(line, sizeof line, "%5d  %-24s %-10s %s\n", index, name, label, display);
  return line;
}

TEST(RenderParameters, ParamSetsByHostNameAndInfoShowsLabelsAndDisplays) {
  testsupport::ScratchConfig config;
  const hosttest::ProcessResult result = hosttest::runProgram(
      hosttest::renderPath(),
      {"--plugin", ORBEX_PLUGIN_PATH, "--param", "Main Volume=0", "--param", "Filter Type=1",
       "--param", "Osc 2 Wave 2=0", "--param", "Chorus Wet=0.37", "--param", "Voices=1", "--param",
       "Osc 2 Freerun=1", "--info"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string& out = result.out;
  EXPECT_NE(out.find(row(44, "Main Volume", "dB", "-oo")), std::string::npos) << out;
  EXPECT_NE(out.find(row(10, "Filter Type", "", "HP12")), std::string::npos) << out;
  EXPECT_NE(out.find(row(3, "Osc 2 Wave 2", "", "Sine    ")), std::string::npos) << out;
  EXPECT_NE(out.find(row(54, "Chorus Wet", "%", "37")), std::string::npos) << out;
  EXPECT_NE(out.find(row(52, "Voices", "", "oo")), std::string::npos) << out;
  EXPECT_NE(out.find(row(59, "Osc 2 Freerun", "", "On ")), std::string::npos) << out;
  // Untouched parameters show their defaults.
  EXPECT_NE(out.find(row(15, "Amp-Env Attack", "sec", "0.001")), std::string::npos) << out;
  EXPECT_NE(out.find("Vendor version: 2222\n"), std::string::npos);
}

TEST(RenderParameters, AParamAloneOutlivesTheStarterProgramOfTheFirstResume) {
  testsupport::ScratchConfig config;
  hosttest::MidiBuilder song(0, 1, 480);
  song.track().tempo(0, 500000).event(0, {0x90, 48, 100}).event(960, {0x80, 48, 0}).endOfTrack();
  const std::string folder = hosttest::scratchFolder();
  hosttest::writeFile(folder + "/held-note.mid", song.bytes());

  // The default sound's filter envelope (depth 1.00) opens the filter whatever the cutoff, so
  // the depth goes to 0 with it.
  const std::vector<std::string> closed = {"--param", "Filter Env-Depth=0", "--param",
                                           "Filter Cutoff=0.3"};
  std::vector<double> measured;
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, closed}) {
    std::vector<std::string> arguments = {"--plugin", ORBEX_PLUGIN_PATH, "--tail", "0"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const std::string out = folder + "/held-note-" + std::to_string(measured.size()) + ".wav";
    arguments.insert(arguments.end(), {folder + "/held-note.mid", out});
    const hosttest::ProcessResult result = hosttest::runProgram(hosttest::renderPath(), arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    measured.push_back(brightness(leftChannel(out)));
  }
  ASSERT_GT(measured[0], 0.0);
  // The starter program leaves the filter open (20000 Hz); 0.3 closes it to 904 Hz.
  EXPECT_LT(measured[1], measured[0] / 4) << measured[0] << " " << measured[1];

  const hosttest::ProcessResult info = hosttest::runProgram(
      hosttest::renderPath(),
      {"--plugin", ORBEX_PLUGIN_PATH, "--param", "Filter Cutoff=0.3", "--info"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find(row(11, "Filter Cutoff", "", "904")), std::string::npos) << info.out;
}

TEST(RenderParameters, AHiddenEntryIsNoHostNameToSet) {
  testsupport::ScratchConfig config;
  const hosttest::ProcessResult result = hosttest::runProgram(
      hosttest::renderPath(), {"--plugin", ORBEX_PLUGIN_PATH, "--param", "hidden=1", "--info"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("no parameter named 'hidden'"), std::string::npos) << result.err;
}

}  // namespace
