#include "engine/oscillators/RealInverseFft.h"

#include <algorithm>
#include <cmath>

namespace {

using Complex = std::complex<double>;

// The plain product, without the checks for infinite parts that std::complex performs.
inline Complex times(const Complex& a, const Complex& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

inline Complex timesI(const Complex& a) {
  return {-a.imag(), a.real()};
}

// The butterflies of one block of one pass: the high half times the factors, added to and taken
// from the low half. The four halves and the factors never overlap; saying so lets the compiler
// run the loop on vectors (the products and sums are the same).
inline void butterflies(double* __restrict lowRe, double* __restrict lowIm,
                        double* __restrict highRe, double* __restrict highIm,
                        const double* __restrict cosines, const double* __restrict sines,
                        int32_t span) {
  for (int32_t j = 0; j < span; ++j) {
    const double oddRe = highRe[j] * cosines[j] - highIm[j] * sines[j];
    const double oddIm = highRe[j] * sines[j] + highIm[j] * cosines[j];
    highRe[j] = lowRe[j] - oddRe;
    highIm[j] = lowIm[j] - oddIm;
    lowRe[j] += oddRe;
    lowIm[j] += oddIm;
  }
}

}  // namespace

RealInverseFft::RealInverseFft(int32_t size)
    : size_(size), half_(size / 2), twiddle_(half_), bitReversed_(half_) {
  const double step = 2.0 * M_PI / static_cast<double>(size_);
  for (int32_t k = 0; k < half_; ++k) twiddle_[k] = Complex(std::cos(step * k), std::sin(step * k));
  for (int32_t length = 8; length <= half_; length <<= 1) {
    for (int32_t j = 0; j < length / 2; ++j) {
      passCos_.push_back(twiddle_[j * (size_ / length)].real());
      passSin_.push_back(twiddle_[j * (size_ / length)].imag());
    }
  }
  for (int32_t i = 1, j = 0; i < half_; ++i) {
    int32_t bit = half_ >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    bitReversed_[i] = j;
  }
}

// The even samples are the inverse transform of X[k] + X[k + N/2], the odd ones that of
// (X[k] - X[k + N/2]) w^k, both of N/2 points; one complex transform of their sum, the odd part
// times i, gives both at once: its real parts are the even samples, its imaginary parts the odd.
// X[k + N/2] is the conjugate of X[N/2 - k], so bins k and N/2 - k are combined as a pair. The
// complex transform runs in `samples`, real parts in the first half and imaginary parts in the
// second, so that its passes run over plain arrays; `bins` then serves to interleave them.
void RealInverseFft::transform(Complex* bins, double* samples) const {
  double* real = samples;
  double* imaginary = samples + half_;
  const auto place = [&](int32_t k, const Complex& value) {
    real[bitReversed_[k]] = value.real();
    imaginary[bitReversed_[k]] = value.imag();
  };
  const double dc = bins[0].real();
  const double nyquist = bins[half_].real();
  place(0, Complex(dc + nyquist, dc - nyquist));
  for (int32_t k = 1; k <= half_ / 2; ++k) {
    const int32_t mirror = half_ - k;
    const Complex low = bins[k];
    const Complex high = std::conj(bins[mirror]);  // X[k + N/2]
    const Complex mirrorLow = bins[mirror];
    const Complex mirrorHigh = std::conj(low);  // X[N/2 - k + N/2]
    place(k, (low + high) + timesI(times(low - high, twiddle_[k])));
    place(mirror,
          (mirrorLow + mirrorHigh) + timesI(times(mirrorLow - mirrorHigh, twiddle_[mirror])));
  }
  complexTransform(real, imaginary);
  for (int32_t m = 0; m < half_; ++m) bins[m] = Complex(real[m], imaginary[m]);
  const double* interleaved = reinterpret_cast<const double*>(bins);
  std::copy(interleaved, interleaved + size_, samples);
}

// Iterative radix-2 decimation in time of N/2 points, sign +, on data already in bit-reversed
// order: butterflies of growing length L, which combine pairs with the factors e^(+2 pi i j / L).
// The first two passes (factors 1 and i) are made together without multiplications.
void RealInverseFft::complexTransform(double* real, double* imaginary) const {
  for (int32_t start = 0; start < half_; start += 4) {
    double* re = real + start;
    double* im = imaginary + start;
    const double sumRe01 = re[0] + re[1], sumIm01 = im[0] + im[1];
    const double diffRe01 = re[0] - re[1], diffIm01 = im[0] - im[1];
    const double sumRe23 = re[2] + re[3], sumIm23 = im[2] + im[3];
    const double diffRe23 = re[2] - re[3], diffIm23 = im[2] - im[3];
    re[0] = sumRe01 + sumRe23;
    im[0] = sumIm01 + sumIm23;
    re[2] = sumRe01 - sumRe23;
    im[2] = sumIm01 - sumIm23;
    re[1] = diffRe01 - diffIm23;  // + i (difference 23)
    im[1] = diffIm01 + diffRe23;
    re[3] = diffRe01 + diffIm23;
    im[3] = diffIm01 - diffRe23;
  }
  for (int32_t length = 8; length <= half_; length <<= 1) {
    const int32_t span = length / 2;
    const double* cosines = passCos_.data() + (span - 4);
    const double* sines = passSin_.data() + (span - 4);
    for (int32_t start = 0; start < half_; start += length) {
      double* lowRe = real + start;
      double* lowIm = imaginary + start;
      butterflies(lowRe, lowIm, lowRe + span, lowIm + span, cosines, sines, span);
    }
  }
}
