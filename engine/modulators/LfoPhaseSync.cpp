#include "engine/modulators/LfoPhaseSync.h"

#include <cmath>

namespace {

// Within this of a whole number of cycles per bar, the bars themselves are the grid.
constexpr double kWholeCyclesTolerance = 0.01;

// The remainder after division by 1, with the sign of x.
double remainder1(double x) {
  return x - std::trunc(x);
}

// Subtracting 1 while x > 1, in one step.
double wrapDown(double x) {
  return x > 1.0 ? x - std::ceil(x - 1.0) : x;
}

}  // namespace

double alignedLfoPhase(double phase, double incrementPerSample, int32_t samplesPerBar,
                       int32_t position) {
  const double r = incrementPerSample;
  if (!(r > 0.0) || !std::isfinite(r) || samplesPerBar <= 0 || !std::isfinite(phase)) return phase;
  const double cyclesPerBar = samplesPerBar * r;
  const double gridPhase = wrapDown(position * r);
  const double f = remainder1(cyclesPerBar);
  const double g = f > 0.5 ? 1.0 - f : f;

  double best = gridPhase;
  if (g > kWholeCyclesTolerance) {
    // Each bar moves the grid phase by f: try the phases some bars before and after.
    double distance = std::fabs(phase - gridPhase);
    const int32_t tries = static_cast<int32_t>(1.0 / g) + 1;
    for (int32_t i = 1; i <= tries; ++i) {
      double candidate = remainder1(best + i * f);
      if (std::fabs(candidate - phase) < distance) {
        distance = std::fabs(candidate - phase);
        best = candidate;
      }
      candidate = remainder1(best - i * f);
      if (std::fabs(candidate - phase) < distance) {
        distance = std::fabs(candidate - phase);
        best = candidate;
      }
    }
  } else {
    const double half = cyclesPerBar / 2.0;
    if (std::fabs(gridPhase - phase) > half) {
      // Whole bars: move by bars until within half a bar of the present phase.
      if (best < phase - half)
        best += std::ceil((phase - half - best) / cyclesPerBar) * cyclesPerBar;
      if (best > phase + half)
        best -= std::ceil((best - phase - half) / cyclesPerBar) * cyclesPerBar;
    }
  }
  if (best < 0.0) best += std::ceil(-best);
  return wrapDown(best);
}
