// The real inverse transform against the direct sum it stands for, with DC and Nyquist bins.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "engine/oscillators/RealInverseFft.h"

namespace {

// samples[n] = sum over the full Hermitian spectrum of X[k] e^(+2 pi i k n / N).
std::vector<double> directSum(const std::vector<std::complex<double>>& bins, int size) {
  std::vector<double> samples(size);
  for (int n = 0; n < size; ++n) {
    double sum = bins[0].real() + bins[size / 2].real() * (n % 2 == 0 ? 1.0 : -1.0);
    for (int k = 1; k < size / 2; ++k) {
      const double angle = 2.0 * M_PI * k * n / size;
      sum += 2.0 * (bins[k].real() * std::cos(angle) - bins[k].imag() * std::sin(angle));
    }
    samples[n] = sum;
  }
  return samples;
}

TEST(RealInverseFft, EqualsTheDirectSumAtEverySize) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (const int size : {8, 16, 64, 1024}) {
    std::vector<std::complex<double>> bins(size / 2 + 1);
    for (auto& bin : bins) bin = {value(random), value(random)};
    const std::vector<double> expected = directSum(bins, size);
    const RealInverseFft fft(size);
    std::vector<double> samples(size);
    fft.transform(bins.data(), samples.data());
    for (int n = 0; n < size; ++n)
      ASSERT_NEAR(samples[n], expected[n], 1e-11 * size) << "size " << size << " sample " << n;
  }
}

}  // namespace
