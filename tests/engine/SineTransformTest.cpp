// The sine synthesis against the direct sum of its sines, including the highest harmonic, and
// its half cycle against the whole.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "engine/oscillators/SineTransform.h"

namespace {

TEST(SineTransform, EqualsTheSumOfItsSinesAtEverySize) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (const int size : {16, 32, 1024}) {
    const int half = size / 2;
    std::vector<double> amplitudes(half);
    for (int k = 1; k < half; ++k) amplitudes[k] = value(random);
    amplitudes[0] = 5.0;  // ignored
    const SineTransform transform(size);
    std::vector<double> cycle(size);
    std::vector<std::complex<double>> work(half / 2 + 1);
    transform.synthesize(amplitudes.data(), cycle.data(), work.data());
    for (int n = 0; n < size; ++n) {
      double expected = 0.0;
      for (int k = 1; k < half; ++k) expected += amplitudes[k] * std::sin(M_PI * k * n / half);
      ASSERT_NEAR(cycle[n], expected, 1e-11 * size) << "size " << size << " sample " << n;
    }
    // The half cycle alone is exactly the first half of the whole one.
    std::vector<double> first(half, 99.0);
    transform.synthesizeHalf(amplitudes.data(), first.data(), work.data());
    for (int n = 0; n < half; ++n) ASSERT_EQ(first[n], cycle[n]) << "size " << size << " " << n;
  }
}

}  // namespace
