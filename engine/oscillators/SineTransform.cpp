#include "engine/oscillators/SineTransform.h"

#include <cmath>

SineTransform::SineTransform(int32_t cycleSize)
    : half_(cycleSize / 2), fft_(cycleSize / 2), inverseFold_(half_, 0.0) {
  for (int32_t j = 1; j < half_; ++j) inverseFold_[j] = 0.5 / std::sin(M_PI * j / half_);
}

// The half cycle f[n] = sum of a[k] sin(pi k n / M) folds into y[j] = sin(pi j / M) (f[j] +
// f[M - j]) + (f[j] - f[M - j]) / 2, whose M-point spectrum sum of y[j] e^(+2 pi i j k / M) is
// (M / 2) ((a[2k + 1] - a[2k - 1]) + i a[2k]), with a[-1] = -a[1]. So y is one inverse FFT of
// those bins, f is unfolded from the pairs y[j], y[M - j], and the odd symmetry of a cycle of
// sines, f[2M - n] = -f[n], gives the second half.
void SineTransform::synthesize(const double* amplitudes, double* cycle,
                               std::complex<double>* work) const {
  synthesizeHalf(amplitudes, cycle, work);
  cycle[half_] = 0.0;
  for (int32_t n = 1; n < half_; ++n) cycle[2 * half_ - n] = -cycle[n];
}

void SineTransform::synthesizeHalf(const double* amplitudes, double* cycle,
                                   std::complex<double>* work) const {
  // The inverse FFT takes the conjugate bins, divided by M.
  const double* a = amplitudes;
  const int32_t quarter = half_ / 2;
  work[0] = {a[1], 0.0};  // (a[1] - a[-1]) / 2
  for (int32_t k = 1; k < quarter; ++k)
    work[k] = {0.5 * (a[2 * k + 1] - a[2 * k - 1]), -0.5 * a[2 * k]};
  work[quarter] = {-a[half_ - 1], 0.0};  // a[M + 1] = -a[M - 1]
  fft_.transform(work, cycle);
  // y[j] + y[M - j] = 2 sin(pi j / M) (f[j] + f[M - j]); y[j] - y[M - j] = f[j] - f[M - j].
  cycle[0] = 0.0;
  for (int32_t j = 1; j <= quarter; ++j) {
    const int32_t mirror = half_ - j;
    const double sum = (cycle[j] + cycle[mirror]) * inverseFold_[j];
    const double difference = 0.5 * (cycle[j] - cycle[mirror]);
    cycle[j] = 0.5 * sum + difference;
    cycle[mirror] = 0.5 * sum - difference;
  }
}
