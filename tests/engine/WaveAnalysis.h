#pragma once
// Measurements for the oscillator tests: spectra of single cycles and rendered signals, and the
// frequency of a rendered tone.

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace wave_analysis {

// In-place radix-2 FFT; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2.0 * M_PI / static_cast<double>(length);
    const std::complex<double> unit(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += length) {
      std::complex<double> w(1.0);
      for (size_t k = 0; k < length / 2; ++k) {
        const auto even = x[i + k];
        const auto odd = x[i + k + length / 2] * w;
        x[i + k] = even + odd;
        x[i + k + length / 2] = even - odd;
        w *= unit;
      }
    }
  }
}

// Signed sine amplitude of every harmonic 0..n/2-1 of one cycle of n samples: a cycle
// sum(a_k sin(2 pi k i / n)) gives a_k at index k.
inline std::vector<double> sineAmplitudes(const float* cycle, size_t n) {
  std::vector<std::complex<double>> x(cycle, cycle + n);
  fft(x);
  std::vector<double> amplitudes(n / 2);
  for (size_t k = 0; k < n / 2; ++k) amplitudes[k] = -2.0 * x[k].imag() / static_cast<double>(n);
  return amplitudes;
}

// Magnitude of every harmonic (sine and cosine parts together).
inline std::vector<double> magnitudes(const float* cycle, size_t n) {
  std::vector<std::complex<double>> x(cycle, cycle + n);
  fft(x);
  std::vector<double> result(n / 2);
  for (size_t k = 0; k < n / 2; ++k) result[k] = 2.0 * std::abs(x[k]) / static_cast<double>(n);
  return result;
}

// Magnitude spectrum of a signal under a Hann window, zero-padded to a power of two; bin k is
// k x rate / size Hz.
inline std::vector<double> windowedSpectrum(const std::vector<float>& signal, size_t size) {
  std::vector<std::complex<double>> x(size);
  const size_t n = std::min(size, signal.size());
  for (size_t i = 0; i < n; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / (n - 1));
    x[i] = signal[i] * window;
  }
  fft(x);
  std::vector<double> result(size / 2);
  for (size_t k = 0; k < size / 2; ++k) result[k] = std::abs(x[k]);
  return result;
}

// Fundamental of a rendered tone in Hz from its rising zero crossings (linearly interpolated),
// skipping the first `skip` samples: the mean period between the first and the last crossing.
inline double zeroCrossingFrequency(const std::vector<float>& signal, double sampleRate,
                                    size_t skip = 0) {
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  for (size_t i = skip + 1; i < signal.size(); ++i) {
    if (signal[i - 1] < 0.0f && signal[i] >= 0.0f) {
      const double t = static_cast<double>(i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return sampleRate * (crossings - 1) / (last - first);
}

inline double cents(double measured, double expected) {
  return 1200.0 * std::log2(measured / expected);
}

}  // namespace wave_analysis
