/*
 * Measures rendered audio offline: levels, sample differences, two independent pitch estimates, a
 * windowed spectrum and gated loudness. No state outlives a call, and the sums accumulate in
 * double so that long float buffers keep their precision. The loudness path filters each channel
 * through two biquad sections, cuts the result into overlapping blocks and averages the blocks
 * that pass two gates.
 */
#include "support/Measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace testsupport {

// std::fmax returns its other operand when one is NaN, so a NaN sample does not show in the
// result; allFinite is the function that reports it.
float peak(const std::vector<float>& samples) {
  float largest = 0.0f;
  for (float s : samples) largest = std::fmax(largest, std::fabs(s));
  return largest;
}

SampleDifference largestDifference(const std::vector<float>& reference,
                                   const std::vector<float>& other) {
  SampleDifference difference;
  if (reference.size() != other.size()) return {std::numeric_limits<float>::infinity(), 0};
  for (size_t i = 0; i < reference.size(); ++i) {
    const float d = std::fabs(other[i] - reference[i]);
    if (!(d <= difference.largest)) difference = {d, i};
  }
  return difference;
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
    // Strict on the left and inclusive on the right, so a sample of exactly zero counts once and
    // the divisor below is never zero. From -1 to 3 the crossing lies 0.25 past the left sample.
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
  // N crossings enclose N - 1 periods: crossings at 10, 110 and 210 at 44100 Hz give 2 * 44100 /
  // 200 = 441 Hz.
  return (crossings - 1) * sampleRate / (last - first);
}

double autocorrelationFrequency(const std::vector<float>& samples, double sampleRate, double minHz,
                                double maxHz) {
  // At 44100 Hz with limits of 40 and 4000 Hz the lags run from 11 to 1103, and at least 2208
  // samples are needed. A minLag of 0 is refused because the loops read the lag before it.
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
    // The window is the same for every lag and ends early enough that samples[i + lag] stays in
    // range even at maxLag + 1.
    for (size_t i = 0; i < window; ++i) {
      sum += static_cast<double>(samples[i]) * samples[i + lag];
      shifted += static_cast<double>(samples[i + lag]) * samples[i + lag];
    }
    // Dividing by the energy of both segments keeps a decaying or swelling note from favouring
    // some lags. The tiny term avoids dividing by zero when the shifted segment is silent.
    correlation[lag] = sum / std::sqrt(energy * shifted + 1e-30);
    if (lag >= minLag && lag <= maxLag && correlation[lag] > best) best = correlation[lag];
  }
  // Lags rise, so the first local peak within 10 % of the best wins: a period of 100 samples also
  // correlates at 200 and 300, but 100 is reached first.
  for (size_t lag = minLag; lag <= maxLag; ++lag) {
    const double here = correlation[lag];
    if (here < 0.9 * best || here < correlation[lag - 1] || here < correlation[lag + 1]) continue;
    // Parabola through the peak and its neighbours.
    const double left = correlation[lag - 1], right = correlation[lag + 1];
    const double denominator = left - 2.0 * here + right;
    // The offset leans towards the higher neighbour: 0.8, 1.0, 0.9 gives 0.5 * -0.1 / -0.3, about
    // +0.17 lags. A flat top has a zero denominator and stays at the whole lag.
    const double offset = denominator != 0.0 ? 0.5 * (left - right) / denominator : 0.0;
    return sampleRate / (static_cast<double>(lag) + offset);
  }
  return 0.0;
}

}  // namespace testsupport

namespace testsupport {

std::vector<double> powerSpectrum(const float* samples, size_t n) {
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < n; ++i)
    x[i] = samples[i] *
           (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1)));
  // Reorders the input by bit-reversed index, with j counting upwards from its top bit. For n = 8,
  // index 1 swaps with 4 and 3 with 6; the i < j test keeps a pair from being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  // Each pass joins pairs of finished half-length transforms in place, so the even and odd terms
  // must both be read before either slot is written.
  for (size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(length));
    for (size_t start = 0; start < n; start += length) {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < length / 2; ++k, w *= step) {
        const std::complex<double> even = x[start + k];
        const std::complex<double> odd = x[start + k + length / 2] * w;
        x[start + k] = even + odd;
        x[start + k + length / 2] = even - odd;
      }
    }
  }
  // The input is real, so the upper half would only mirror these bins. The powers are squared
  // magnitudes, not scaled by n or by the window's gain.
  std::vector<double> powers(n / 2);
  for (size_t k = 0; k < n / 2; ++k) powers[k] = std::norm(x[k]);
  return powers;
}

namespace {

// One biquad section in direct form I.
struct Biquad {
  // The coefficients come already divided by a0. The history below carries over from one run call
  // to the next, so each signal needs its own sections.
  double b0, b1, b2, a1, a2;
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older values must move first; storing x in x1 before copying x1 to x2 would lose a
    // sample of history.
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The two stages of the K-weighting at any rate: a +4 dB shelf above about 1.7 kHz (the head's
// effect) and a high-pass at 38 Hz, from the analogue prototypes the standard's 48 kHz
// coefficients were made from.
std::vector<double> kWeighted(const std::vector<float>& samples, double sampleRate) {
  const double pi = M_PI;
  // The tangent prewarps the corner frequency so that it lands in the right place after the
  // bilinear transform at this sample rate.
  double k = std::tan(pi * 1681.974450955533 / sampleRate);
  const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double q1 = 0.7071752369554196;
  double a0 = 1.0 + k / q1 + k * k;
  Biquad shelf{(vh + vb * k / q1 + k * k) / a0, 2.0 * (k * k - vh) / a0,
               (vh - vb * k / q1 + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
               (1.0 - k / q1 + k * k) / a0};
  k = std::tan(pi * 38.13547087602444 / sampleRate);
  const double q2 = 0.5003270373238773;
  a0 = 1.0 + k / q2 + k * k;
  Biquad highPass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q2 + k * k) / a0};
  std::vector<double> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) out[i] = highPass.run(shelf.run(samples[i]));
  return out;
}

}  // namespace

double integratedLoudness(const std::vector<float>& left, const std::vector<float>& right,
                          double sampleRate) {
  const std::vector<double> l = kWeighted(left, sampleRate);
  const std::vector<double> r = kWeighted(right, sampleRate);
  const size_t block = static_cast<size_t>(0.4 * sampleRate);
  const size_t hop = static_cast<size_t>(0.1 * sampleRate);
  const size_t length = std::min(l.size(), r.size());
  std::vector<double> powers;
  // At 48000 Hz a block is 19200 samples and the hop 4800, so one second gives 7 blocks. A signal
  // shorter than one block gives none and ends as kNoLoudness.
  for (size_t start = 0; start + block <= length; start += hop) {
    double sum = 0.0;
    for (size_t i = start; i < start + block; ++i) sum += l[i] * l[i] + r[i] * r[i];
    powers.push_back(sum / static_cast<double>(block));
  }
  auto lufs = [](double power) { return -0.691 + 10.0 * std::log10(power); };
  auto gatedMean = [&](double gate) {
    double sum = 0.0;
    size_t count = 0;
    // A block of pure zeros is left out before its logarithm is taken. The mean is over powers,
    // not over LUFS values.
    for (double p : powers)
      if (p > 0.0 && lufs(p) > gate) sum += p, ++count;
    return count ? sum / static_cast<double>(count) : 0.0;
  };
  const double absolute = gatedMean(-70.0);
  if (absolute <= 0.0) return kNoLoudness;
  // A first mean of -20 LUFS puts this second gate at -30.
  const double gated = gatedMean(lufs(absolute) - 10.0);
  return gated > 0.0 ? lufs(gated) : kNoLoudness;
}

float largestStep(const std::vector<float>& samples, size_t from, size_t to) {
  float largest = 0.0f;
  // Each step looks back one sample, so index 0 is skipped, and with from = 100 the step from
  // sample 99 to 100 counts.
  for (size_t i = std::max<size_t>(from, 1); i < std::min(to, samples.size()); ++i)
    largest = std::fmax(largest, std::fabs(samples[i] - samples[i - 1]));
  return largest;
}

double mean(const std::vector<float>& samples) {
  if (samples.empty()) return 0.0;
  double sum = 0.0;
  for (float s : samples) sum += s;
  return sum / static_cast<double>(samples.size());
}

}  // namespace testsupport
