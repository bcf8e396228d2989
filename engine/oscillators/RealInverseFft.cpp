#include "engine/oscillators/RealInverseFft.h"

#include <cmath>
#include <utility>

namespace {

using Complex = std::complex<double>;

// The plain product, without the checks for infinite parts that std::complex performs.
inline Complex times(const Complex& a, const Complex& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

inline Complex timesI(const Complex& a) {
  return {-a.imag(), a.real()};
}

}  // namespace

RealInverseFft::RealInverseFft(int32_t size) : size_(size), half_(size / 2), twiddle_(half_) {
  const double step = 2.0 * M_PI / static_cast<double>(size_);
  for (int32_t k = 0; k < half_; ++k) twiddle_[k] = Complex(std::cos(step * k), std::sin(step * k));
  for (int32_t length = 8; length <= half_; length <<= 1)
    for (int32_t j = 0; j < length / 2; ++j) passTwiddle_.push_back(twiddle_[j * (size_ / length)]);
  for (int32_t i = 1, j = 0; i < half_; ++i) {
    int32_t bit = half_ >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) bitReversedPairs_.emplace_back(i, j);
  }
}

// The even samples are the inverse transform of X[k] + X[k + N/2], the odd ones that of
// (X[k] - X[k + N/2]) w^k, both of N/2 points; one complex transform of their sum, the odd part
// times i, gives both at once: its real parts are the even samples, its imaginary parts the odd.
// X[k + N/2] is the conjugate of X[N/2 - k], so bins k and N/2 - k are combined as a pair.
void RealInverseFft::transform(Complex* bins, double* samples) const {
  const double dc = bins[0].real();
  const double nyquist = bins[half_].real();
  bins[0] = Complex(dc + nyquist, dc - nyquist);
  for (int32_t k = 1; k <= half_ / 2; ++k) {
    const int32_t mirror = half_ - k;
    const Complex low = bins[k];
    const Complex high = std::conj(bins[mirror]);  // X[k + N/2]
    const Complex mirrorLow = bins[mirror];
    const Complex mirrorHigh = std::conj(low);  // X[N/2 - k + N/2]
    bins[k] = (low + high) + timesI(times(low - high, twiddle_[k]));
    bins[mirror] =
        (mirrorLow + mirrorHigh) + timesI(times(mirrorLow - mirrorHigh, twiddle_[mirror]));
  }
  complexTransform(bins);
  for (int32_t m = 0; m < half_; ++m) {
    samples[2 * m] = bins[m].real();
    samples[2 * m + 1] = bins[m].imag();
  }
}

// Iterative radix-2 decimation in time of N/2 points, sign +: bit-reversed reordering, then
// butterflies of growing length L, which combine pairs with the factors e^(+2 pi i j / L). The
// first two passes (factors 1 and i) are made together without multiplications.
void RealInverseFft::complexTransform(Complex* data) const {
  for (const auto& [a, b] : bitReversedPairs_) std::swap(data[a], data[b]);
  for (int32_t start = 0; start < half_; start += 4) {
    Complex* quad = data + start;
    const Complex sum01 = quad[0] + quad[1];
    const Complex difference01 = quad[0] - quad[1];
    const Complex sum23 = quad[2] + quad[3];
    const Complex difference23 = quad[2] - quad[3];
    const Complex rotated23 = timesI(difference23);
    quad[0] = sum01 + sum23;
    quad[2] = sum01 - sum23;
    quad[1] = difference01 + rotated23;
    quad[3] = difference01 - rotated23;
  }
  for (int32_t length = 8; length <= half_; length <<= 1) {
    const int32_t span = length / 2;
    const Complex* factors = passTwiddle_.data() + (span - 4);
    for (int32_t start = 0; start < half_; start += length) {
      Complex* low = data + start;
      Complex* high = low + span;
      for (int32_t j = 0; j < span; ++j) {
        const Complex odd = times(high[j], factors[j]);
        const Complex even = low[j];
        low[j] = even + odd;
        high[j] = even - odd;
      }
    }
  }
}
