#include "FactoryLibraryVoicing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "FactoryLibrarySupport.h"
#include "support/Measure.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace factorytest {

namespace {

using testsupport::PluginRig;
using testsupport::RigOptions;

struct PhraseNote {
  int note;
  double start, length;  // seconds
};

// Three notes climbing an octave and a fifth, then a triad held for two seconds: short notes
// for plucks and basses, a held chord for pads, a release for every envelope.
const std::vector<PhraseNote> kPhrase = {{48, 0.0, 0.4}, {55, 0.5, 0.4}, {60, 1.0, 0.4},
                                         {52, 1.5, 2.0}, {55, 1.5, 2.0}, {60, 1.5, 2.0}};
constexpr double kPhraseRelease = 3.5;  // when the triad is let go
constexpr double kPhraseSeconds = 5.0;
constexpr int kPhraseVelocity = 100;

// Eight notes over two octaves, all at full velocity: the loudest a program is played.
const std::vector<int> kChord = {48, 52, 55, 59, 62, 64, 67, 72};
constexpr double kChordHold = 2.5;
constexpr double kChordHeldFrom = 0.5;  // DC is judged on the held chord
constexpr double kChordSeconds = 3.5;
constexpr int kChordVelocity = 127;

constexpr size_t kWindow = 4096;
constexpr size_t kHop = 2048;
constexpr int kBands = 24;
constexpr double kLowestBand = 63.0;  // Hz; each band a third of an octave
constexpr double kFloor = -40.0;      // dB below the program's loudest band

int32_t frameAt(double seconds) {
  return static_cast<int32_t>(std::lround(seconds * kVoicingRate));
}

double toDb(double amplitude) {
  return 20.0 * std::log10(std::max(amplitude, 1e-10));
}

std::unique_ptr<PluginRig> startedRig(const std::string& pluginPath, const std::string& fxpPath) {
  RigOptions options = RigOptions::library(pluginPath);
  options.sampleRate = static_cast<float>(kVoicingRate);
  auto rig = std::make_unique<PluginRig>(options);
  if (!rig->start()) return nullptr;
  if (fxpPath.empty()) return rig;
  const std::vector<uint8_t> chunk = programChunk(fxpPath);
  if (chunk.empty() || rig->plugin().setChunk(chunk, true) <= 0) return nullptr;
  return rig;
}

StereoAudio stereo(testsupport::Rendered rendered) {
  return {std::move(rendered.left), std::move(rendered.right)};
}

std::vector<float> monoOf(const StereoAudio& audio) {
  std::vector<float> mono(audio.left.size());
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (audio.left[i] + audio.right[i]);
  return mono;
}

std::vector<float> slice(const std::vector<float>& samples, double from, double to) {
  const size_t begin = std::min(samples.size(), static_cast<size_t>(frameAt(from)));
  const size_t end = std::min(samples.size(), static_cast<size_t>(frameAt(to)));
  return std::vector<float>(samples.begin() + begin, samples.begin() + std::max(begin, end));
}

// Power spectra summed over the windows that fit between from and to.
std::vector<double> summedSpectrum(const std::vector<float>& mono, double from, double to) {
  std::vector<double> sum(kWindow / 2, 0.0);
  const size_t end = std::min(mono.size(), static_cast<size_t>(frameAt(to)));
  for (size_t start = static_cast<size_t>(frameAt(from)); start + kWindow <= end; start += kHop) {
    const std::vector<double> powers = testsupport::powerSpectrum(&mono[start], kWindow);
    for (size_t k = 0; k < sum.size(); ++k) sum[k] += powers[k];
  }
  return sum;
}

double binHz(size_t k) {
  return static_cast<double>(k) * kVoicingRate / kWindow;
}

double centroidOf(const std::vector<double>& powers) {
  double weighted = 0.0, total = 0.0;
  for (size_t k = 1; k < powers.size(); ++k) weighted += binHz(k) * powers[k], total += powers[k];
  return total > 0.0 ? weighted / total : 0.0;
}

double shareBelow(const std::vector<double>& powers, double hz) {
  double below = 0.0, total = 0.0;
  for (size_t k = 1; k < powers.size(); ++k) {
    total += powers[k];
    if (binHz(k) < hz) below += powers[k];
  }
  return total > 0.0 ? below / total : 0.0;
}

// The parts of the phrase a listener follows: each short note's attack and body, the triad's
// attack, swell and hold, and its release.
const std::vector<std::pair<double, double>> kPhraseParts = {
    {0.0, 0.1}, {0.1, 0.45}, {0.5, 0.6},  {0.6, 0.95}, {1.0, 1.1},  {1.1, 1.45}, {1.5, 1.6},
    {1.6, 2.0}, {2.0, 2.75}, {2.75, 3.5}, {3.5, 3.75}, {3.75, 4.0}, {4.0, 5.0}};

std::vector<std::vector<double>> bandParts(const std::vector<float>& mono) {
  std::vector<std::vector<double>> parts;
  double loudest = -400.0;
  for (const auto& [from, to] : kPhraseParts) {
    // Windows overlap so that a 100 ms part holds two of them.
    std::vector<double> energy(kBands, 0.0);
    const size_t end = std::min(mono.size(), static_cast<size_t>(frameAt(to)));
    int windows = 0;
    for (size_t start = static_cast<size_t>(frameAt(from));
         start + kWindow <= end + kWindow / 2 && start + kWindow <= mono.size();
         start += kWindow / 4, ++windows) {
      const std::vector<double> powers = testsupport::powerSpectrum(&mono[start], kWindow);
      for (size_t k = 1; k < powers.size(); ++k) {
        const double band = 3.0 * std::log2(binHz(k) / kLowestBand);
        if (band >= 0.0 && band < kBands) energy[static_cast<size_t>(band)] += powers[k];
      }
    }
    for (double& e : energy) {
      e = 10.0 * std::log10(e / std::max(windows, 1) + 1e-30);
      loudest = std::max(loudest, e);
    }
    parts.push_back(std::move(energy));
  }
  for (std::vector<double>& part : parts)
    for (double& e : part) e = std::max(e - loudest, kFloor);
  return parts;
}

double rmsDb(const std::vector<float>& samples) {
  return toDb(testsupport::rms(samples));
}

// The mean under a Hann window: the level at 0 Hz, without the leakage of the partial periods
// at the ends that a plain mean of a low note shows.
double windowedMean(const std::vector<float>& samples) {
  double sum = 0.0, weights = 0.0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) /
                                          static_cast<double>(samples.size()));
    sum += w * samples[i];
    weights += w;
  }
  return weights > 0.0 ? sum / weights : 0.0;
}

// The loudest 20 ms of the samples, in dB.
double loudestWindowDb(const std::vector<float>& samples) {
  const size_t window = static_cast<size_t>(0.02 * kVoicingRate);
  double loudest = -200.0;
  for (size_t start = 0; start + window <= samples.size(); start += window / 2)
    loudest = std::max(loudest, rmsDb(std::vector<float>(samples.begin() + start,
                                                         samples.begin() + start + window)));
  return loudest;
}

StereoAudio playChord(PluginRig& rig, const std::vector<int>& notes) {
  for (int note : notes) {
    rig.noteOn(0, note, kChordVelocity);
    rig.noteOff(frameAt(kChordHold), note);
  }
  return stereo(rig.render(frameAt(kChordSeconds)));
}

// The program's polyphony as the host shows it ("mono", "2" .. "12", "oo").
size_t voiceCount(PluginRig& rig) {
  const std::string shown = rig.plugin().parameterDisplay(rig.plugin().findParameter("Voices"));
  if (shown.find("mono") != std::string::npos) return 1;
  const int count = std::atoi(shown.c_str());
  return count > 0 ? static_cast<size_t>(count) : 24;
}

}  // namespace

VoicingRenders renderForVoicing(const std::string& pluginPath, const std::string& fxpPath) {
  VoicingRenders renders;
  testsupport::ScratchConfig config;
  std::unique_ptr<PluginRig> phraseRig = startedRig(pluginPath, fxpPath);
  std::unique_ptr<PluginRig> chordRig = startedRig(pluginPath, fxpPath);
  if (!phraseRig || !chordRig) return renders;
  for (const PhraseNote& note : kPhrase) {
    phraseRig->noteOn(frameAt(note.start), note.note, kPhraseVelocity);
    phraseRig->noteOff(frameAt(note.start + note.length), note.note);
  }
  renders.phrase = stereo(phraseRig->render(frameAt(kPhraseSeconds)));
  renders.chord = playChord(*chordRig, kChord);
  // A program with fewer voices than the chord has notes keeps whichever notes its voice
  // stealing leaves; which ones depends on the millisecond clock, so the lowest and the highest
  // of them are played alone too.
  const size_t voices = voiceCount(*chordRig);
  if (voices < kChord.size()) {
    for (const std::vector<int>& notes :
         {std::vector<int>(kChord.begin(), kChord.begin() + static_cast<std::ptrdiff_t>(voices)),
          std::vector<int>(kChord.end() - static_cast<std::ptrdiff_t>(voices), kChord.end())}) {
      std::unique_ptr<PluginRig> rig = startedRig(pluginPath, fxpPath);
      if (!rig) return renders;
      renders.survivors.push_back(playChord(*rig, notes));
    }
  }
  renders.loaded = true;
  return renders;
}

VoicingFigures measureVoicing(const VoicingRenders& renders) {
  VoicingFigures figures;
  figures.loudness =
      testsupport::integratedLoudness(renders.phrase.left, renders.phrase.right, kVoicingRate);
  float chordPeak =
      std::max(testsupport::peak(renders.chord.left), testsupport::peak(renders.chord.right));
  for (const StereoAudio& chord : renders.survivors)
    chordPeak =
        std::max({chordPeak, testsupport::peak(chord.left), testsupport::peak(chord.right)});
  figures.chordPeak = toDb(chordPeak);
  double dc = -200.0;
  for (const std::vector<float>* channel : {&renders.chord.left, &renders.chord.right}) {
    const std::vector<float> held = slice(*channel, kChordHeldFrom, kChordHold);
    dc = std::max(dc, toDb(std::fabs(windowedMean(held))) - rmsDb(held));
  }
  figures.dc = dc;

  const std::vector<float> mono = monoOf(renders.phrase);
  const std::vector<double> whole = summedSpectrum(mono, 0.0, kPhraseSeconds);
  figures.centroid = centroidOf(whole);
  figures.shareBelow400 = shareBelow(whole, 400.0);
  std::vector<double> attacks(kWindow / 2, 0.0);
  for (double start : {0.0, 0.5, 1.0, 1.5}) {
    const std::vector<double> powers = summedSpectrum(mono, start, start + 0.1);
    for (size_t k = 0; k < attacks.size(); ++k) attacks[k] += powers[k];
  }
  figures.attackCentroid = centroidOf(attacks);
  figures.heldCentroid = centroidOf(summedSpectrum(mono, kPhraseRelease - 0.3, kPhraseRelease));

  // Both sides of the note-off are floored 60 dB below the phrase's peak, so a sound that has
  // died away before it is let go is not judged on its noise.
  const float floor = testsupport::peak(mono) * 1e-3f;
  const std::vector<float> held = slice(mono, kPhraseRelease - 0.3, kPhraseRelease);
  const std::vector<float> release = slice(mono, kPhraseRelease, kPhraseRelease + 0.5);
  const float heldStep = std::max(floor, testsupport::largestStep(held, 0, held.size()));
  const float releaseStep = std::max(floor, testsupport::largestStep(release, 0, release.size()));
  figures.releaseStep = toDb(releaseStep) - toDb(heldStep);
  const double heldLevel = std::max(toDb(floor), loudestWindowDb(held));
  figures.releaseRise = std::max(toDb(floor), loudestWindowDb(release)) - heldLevel;

  figures.bands = bandParts(mono);
  return figures;
}

double voicingDistance(const VoicingFigures& a, const VoicingFigures& b) {
  double sum = 0.0;
  size_t count = 0;
  for (size_t f = 0; f < std::min(a.bands.size(), b.bands.size()); ++f) {
    for (size_t k = 0; k < a.bands[f].size(); ++k) {
      if (std::max(a.bands[f][k], b.bands[f][k]) <= kFloor) continue;
      sum += std::fabs(a.bands[f][k] - b.bands[f][k]);
      ++count;
    }
  }
  return count ? sum / static_cast<double>(count) : 0.0;
}

}  // namespace factorytest
