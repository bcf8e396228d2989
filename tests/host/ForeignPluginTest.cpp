// Plug-ins this project did not write, from the Debian package dpf-plugins-vst (Kars, a plucked
// string synth, and Nekobi, a monophonic bass synth): the host library and orbex-render load
// each and render a short phrase through it, which must be audible and finite throughout. The
// tests skip, saying why, where the package is not installed.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "host/lib/VstEventList.h"
#include "host/lib/VstPlugin.h"

namespace {

// Folders Debian and local installs put VST 2 libraries in.
const char* const kVstFolders[] = {"/usr/lib/vst", "/usr/lib/x86_64-linux-gnu/vst",
                                   "/usr/local/lib/vst"};

std::string findLibrary(const std::string& fileName) {
  for (const char* folder : kVstFolders) {
    const std::string path = std::string(folder) + "/" + fileName;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
      std::fclose(file);
      return path;
    }
  }
  return "";
}

struct Foreign {
  const char* fileName;
  const char* effectName;
};
const Foreign kForeign[] = {{"Kars-vst.so", "Kars"}, {"Nekobi-vst.so", "Nekobi"}};

#define FIND_OR_SKIP(path, foreign)                                   \
  const std::string path = findLibrary((foreign).fileName);           \
  if (path.empty()) {                                                 \
    GTEST_SKIP() << (foreign).fileName                                \
                 << " not found in /usr/lib/vst: install the Debian " \
                    "package dpf-plugins-vst to run this test";       \
  }

// One note after another, each a quarter of a second with a short gap, so a monophonic synth
// plays every one.
constexpr int kPhraseNotes[] = {48, 55, 60, 63, 67};
constexpr int kRate = 44100;
constexpr int kBlock = 512;
constexpr int kNoteFrames = kRate / 4;

struct Level {
  float peak = 0.0f;
  long nonFinite = 0;
  void add(const float* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (!std::isfinite(samples[i]))
        ++nonFinite;
      else
        peak = std::max(peak, std::fabs(samples[i]));
    }
  }
};

// Well above a plug-in's noise floor, well below any note played at velocity 100.
constexpr float kAudible = 0.01f;

TEST(ForeignPlugin, HostLibraryRendersAPhraseThroughEach) {
  for (const Foreign& foreign : kForeign) {
    SCOPED_TRACE(foreign.fileName);
    FIND_OR_SKIP(path, foreign);
    VstPlugin plugin;
    ASSERT_TRUE(plugin.load(path)) << plugin.error();
    plugin.open();
    plugin.setSampleRate(kRate);
    plugin.setBlockSize(kBlock);
    plugin.prepareBuffers(kBlock);
    plugin.resume();
    EXPECT_EQ(plugin.effectName(), foreign.effectName);
    EXPECT_TRUE(plugin.hasFlag(effFlagsIsSynth));
    ASSERT_GE(plugin.numOutputs(), 1);

    VstEventList events(8);
    Level level;
    const int phraseFrames = kNoteFrames * static_cast<int>(std::size(kPhraseNotes));
    for (int frame = 0; frame < phraseFrames + kRate / 2; frame += kBlock) {
      events.clear();
      for (int n = 0; n < static_cast<int>(std::size(kPhraseNotes)); ++n) {
        const int on = n * kNoteFrames, off = on + kNoteFrames - kBlock;
        if (on >= frame && on < frame + kBlock) events.noteOn(on - frame, 0, kPhraseNotes[n], 100);
        if (off >= frame && off < frame + kBlock) events.noteOff(off - frame, 0, kPhraseNotes[n]);
      }
      plugin.processEvents(events);
      plugin.fillOutputs(0.0f);
      plugin.processReplacing(kBlock);
      for (int channel = 0; channel < plugin.numOutputs(); ++channel)
        level.add(plugin.output(channel), kBlock);
    }
    plugin.suspend();
    plugin.close();
    EXPECT_EQ(level.nonFinite, 0);
    EXPECT_GT(level.peak, kAudible);
    EXPECT_LT(level.peak, 8.0f);
  }
}

TEST(ForeignPlugin, OrbexRenderRendersASongThroughEach) {
  hosttest::MidiBuilder song(0, 1, 480);
  song.track().tempo(0, 500000);  // 120 BPM: a quarter note is half a second
  for (int note : kPhraseNotes)
    song.event(0, {0x90, uint8_t(note), 100}).event(400, {0x80, uint8_t(note), 0});
  song.endOfTrack();
  const std::string songPath = hosttest::scratchFolder() + "/foreign-phrase.mid";
  hosttest::writeFile(songPath, song.bytes());

  for (const Foreign& foreign : kForeign) {
    SCOPED_TRACE(foreign.fileName);
    FIND_OR_SKIP(path, foreign);
    const std::string wav = hosttest::scratchFolder() + "/" + foreign.effectName + ".wav";
    const hosttest::ProcessResult result = hosttest::runProgram(
        hosttest::renderPath(),
        {"--plugin", path, "--format", "float", "--tail", "0.5", songPath, wav});
    ASSERT_EQ(result.status, 0) << result.err;

    SF_INFO info = {};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    EXPECT_EQ(read, info.frames);
    EXPECT_EQ(info.samplerate, kRate);
    // Five half-second notes and the tail.
    EXPECT_GE(info.frames, kRate * 5 / 2);
    Level level;
    level.add(samples.data(), samples.size());
    EXPECT_EQ(level.nonFinite, 0);
    EXPECT_GT(level.peak, kAudible);
  }
}

}  // namespace
