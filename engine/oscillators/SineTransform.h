#pragma once
// Synthesis of one cycle from its sine amplitudes: cycle[n] = sum over k = 1..M-1 of
// amplitude[k] sin(pi k n / M), for the 2M samples n = 0..2M-1, by one real inverse FFT of only M
// points (half the cycle). Every cycle built of sines is odd, so half of it gives the rest, and
// the sine transform of that half is reached through the plain FFT of a folded sequence.
//
// The factors are made once, by the constructor; synthesize only reads them and allocates
// nothing, so one object may serve any number of threads.

#include <complex>
#include <cstdint>
#include <vector>

#include "engine/oscillators/RealInverseFft.h"

class SineTransform {
 public:
  // `cycleSize` (2M) is a power of two, at least 16.
  explicit SineTransform(int32_t cycleSize);

  // `amplitudes`: M entries, index k the amplitude of harmonic k (index 0 is ignored).
  // `cycle`: receives 2M samples (replaced). `work`: M/2 + 1 bins of scratch.
  void synthesize(const double* amplitudes, double* cycle, std::complex<double>* work) const;
  // The first half only: `cycle` receives the M samples n = 0..M-1 (n = 0 is 0); the rest of the
  // cycle is f[M] = 0 and f[2M - n] = -f[n].
  void synthesizeHalf(const double* amplitudes, double* cycle, std::complex<double>* work) const;

 private:
  int32_t half_;  // M
  RealInverseFft fft_;
  std::vector<double> inverseFold_;  // 1 / (2 sin(pi j / M)), j = 1..M-1; entry 0 unused
};
