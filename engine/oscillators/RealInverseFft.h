#pragma once
// Radix-2 inverse FFT of a real signal: N samples from the N/2 + 1 bins of their Hermitian
// spectrum, through one complex transform of N/2 points. Double precision inside.
//
// Unnormalized: samples[n] = sum over k = 0..N-1 of X[k] e^(+2 pi i k n / N), the bins above
// N/2 being the conjugates of those below. So A sin(2 pi k n / N) is bin k = (0, -A/2) and
// A cos(2 pi k n / N) is bin k = (A/2, 0), for 0 < k < N/2.
//
// The twiddles are made once, by the constructor; transform only reads them and allocates
// nothing, so one object may serve any number of threads.

#include <complex>
#include <cstdint>
#include <vector>

class RealInverseFft {
 public:
  // `size` (N) is a power of two, at least 8.
  explicit RealInverseFft(int32_t size);

  // `bins` holds N/2 + 1 bins (0..N/2; the imaginary parts of bins 0 and N/2 are ignored) and is
  // overwritten, as work space; `samples` receives N samples (replaced).
  void transform(std::complex<double>* bins, double* samples) const;

 private:
  // In place, on real and imaginary parts held apart, already in bit-reversed order.
  void complexTransform(double* real, double* imaginary) const;

  int32_t size_;
  int32_t half_;                               // N/2, the size of the complex transform
  std::vector<std::complex<double>> twiddle_;  // e^(+2 pi i k / N), k = 0..N/2 - 1
  // cos and sin of 2 pi j / L, j = 0..L/2 - 1, for each butterfly length L = 8..N/2, at
  // L/2 - 4 + j: every pass reads its factors in order.
  std::vector<double> passCos_;
  std::vector<double> passSin_;
  std::vector<int32_t> bitReversed_;  // position of bin k in the bit-reversed order
};
