// orbex-voicing-figures: the factory library's voicing figures for the sound designer. Renders
// every program of the built library with the standard phrase and the full-velocity chord and
// prints, per program, its loudness (and the Main Volume change that lands it on the target),
// chord peak, DC, spectral figures, release figures and its nearest neighbour; then the
// library's spread. Not shipped; the library test holds the same figures.
//
//   build/tests/orbex-voicing-figures [name filter]
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "integration/FactoryLibrarySupport.h"
#include "integration/FactoryLibraryVoicing.h"

using namespace factorytest;

int main(int argc, char** argv) {
  const std::string filter = argc > 1 ? argv[1] : "";
  struct Measured {
    std::string name;
    VoicingFigures figures;
    double again;  // distance to a second render of the same program
  };
  std::vector<Measured> all;
  for (const FactoryProgram& program : factoryPrograms()) {
    const std::string name =
        program.bank.empty() ? program.name : program.bank + "/" + program.name;
    if (!filter.empty() && name.find(filter) == std::string::npos) continue;
    const VoicingRenders renders = renderForVoicing(ORBEX_PLUGIN_PATH, program.path);
    if (!renders.loaded) {
      std::fprintf(stderr, "%s: does not load\n", name.c_str());
      return 1;
    }
    const VoicingFigures figures = measureVoicing(renders);
    const double again =
        voicingDistance(figures, measureVoicing(renderForVoicing(ORBEX_PLUGIN_PATH, program.path)));
    all.push_back({name, figures, again});
  }
  if (all.empty()) return 1;

  std::printf("%-36s %7s %6s %6s %6s %6s %6s %6s %5s %6s %6s %5s  %s\n", "program", "LUFS", "gain",
              "peak", "DC", "centr", "attack", "held", "<400", "rStep", "rRise", "again",
              "nearest");
  double lowest = 1e9, highest = -1e9, loudestPeak = -1e9, worstDc = -1e9;
  double worstStep = -1e9, worstRise = -1e9, closest = 1e9, farthestAgain = 0.0;
  int dark = 0;
  std::string closestPair;
  for (size_t a = 0; a < all.size(); ++a) {
    const VoicingFigures& f = all[a].figures;
    double nearest = std::numeric_limits<double>::max();
    size_t neighbour = a;
    for (size_t b = 0; b < all.size(); ++b) {
      if (b == a) continue;
      const double d = voicingDistance(f, all[b].figures);
      if (d < nearest) nearest = d, neighbour = b;
    }
    if (nearest < closest && neighbour != a) {
      closest = nearest;
      closestPair = all[a].name + " ~ " + all[neighbour].name;
    }
    // Init is the plug-in's default sound, outside the library's level rules.
    if (all[a].name != "Init") {
      lowest = std::min(lowest, f.loudness);
      highest = std::max(highest, f.loudness);
      loudestPeak = std::max(loudestPeak, f.chordPeak);
    }
    worstDc = std::max(worstDc, f.dc);
    worstStep = std::max(worstStep, f.releaseStep);
    worstRise = std::max(worstRise, f.releaseRise);
    if (f.shareBelow400 >= 0.95) ++dark;
    farthestAgain = std::max(farthestAgain, all[a].again);
    std::printf(
        "%-36s %7.1f %+6.1f %6.1f %6.0f %6.0f %6.0f %6.0f %5.2f %6.1f %6.1f %5.2f  %4.1f %s\n",
        all[a].name.c_str(), f.loudness, kTargetLoudness - f.loudness, f.chordPeak, f.dc,
        f.centroid, f.attackCentroid, f.heldCentroid, f.shareBelow400, f.releaseStep, f.releaseRise,
        all[a].again, nearest, neighbour != a ? all[neighbour].name.c_str() : "-");
  }
  std::printf(
      "\nprograms %zu\nloudness %.1f .. %.1f LUFS (spread %.1f dB, target %.1f; Init aside)\n",
      all.size(), lowest, highest, highest - lowest, kTargetLoudness);
  std::printf("loudest chord peak %.1f dBFS (Init aside)\nworst DC %.0f dB\n", loudestPeak,
              worstDc);
  std::printf("95 %% of the energy below 400 Hz: %d programs\n", dark);
  std::printf("worst release step %+.1f dB, worst release rise %+.1f dB\n", worstStep, worstRise);
  std::printf("closest pair %.2f: %s\n", closest, closestPair.c_str());
  std::printf("largest distance between two renders of one program %.2f\n", farthestAgain);
  return 0;
}
