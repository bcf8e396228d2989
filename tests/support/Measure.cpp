#include "support/Measure.h"

#include <cmath>

namespace testsupport {

float peak(const std::vector<float>& samples) {
  float largest = 0.0f;
  for (float s : samples) largest = std::fmax(largest, std::fabs(s));
  return largest;
}

float rms(const std::vector<float>& samples) {
  if (samples.empty()) return 0.0f;
  double sum = 0.0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

bool allFinite(const std::vector<float>& samples) {
  for (float s : samples)
    if (!std::isfinite(s)) return false;
  return true;
}

bool silent(const std::vector<float>& samples) {
  return peak(samples) < kSilence;
}

double zeroCrossingFrequency(const std::vector<float>& samples, double sampleRate) {
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
      // Linear interpolation of the crossing between the two samples.
      const double at = static_cast<double>(i - 1) +
                        samples[i - 1] / static_cast<double>(samples[i - 1] - samples[i]);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * sampleRate / (last - first);
}

double autocorrelationFrequency(const std::vector<float>& samples, double sampleRate, double minHz,
                                double maxHz) {
  const size_t minLag = static_cast<size_t>(sampleRate / maxHz);
  const size_t maxLag = static_cast<size_t>(sampleRate / minHz) + 1;
  if (minLag < 1 || samples.size() < 2 * maxLag + 2) return 0.0;
  // The correlation is taken up to one lag beyond maxLag, for the peak's right neighbour.
  const size_t window = samples.size() - maxLag - 1;
  std::vector<double> correlation(maxLag + 2, 0.0);
  double energy = 0.0;
  for (size_t i = 0; i < window; ++i) energy += static_cast<double>(samples[i]) * samples[i];
  if (energy <= 0.0) return 0.0;
  double best = 0.0;
  for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double sum = 0.0, shifted = 0.0;
    for (size_t i = 0; i < window; ++i) {
      sum += static_cast<double>(samples[i]) * samples[i + lag];
      shifted += static_cast<double>(samples[i + lag]) * samples[i + lag];
    }
    correlation[lag] = sum / std::sqrt(energy * shifted + 1e-30);
    if (lag >= minLag && lag <= maxLag && correlation[lag] > best) best = correlation[lag];
  }
  for (size_t lag = minLag; lag <= maxLag; ++lag) {
    const double here = correlation[lag];
    if (here < 0.9 * best || here < correlation[lag - 1] || here < correlation[lag + 1]) continue;
    // Parabola through the peak and its neighbours.
    const double left = correlation[lag - 1], right = correlation[lag + 1];
    const double denominator = left - 2.0 * here + right;
    const double offset = denominator != 0.0 ? 0.5 * (left - right) / denominator : 0.0;
    return sampleRate / (static_cast<double>(lag) + offset);
  }
  return 0.0;
}

}  // namespace testsupport
