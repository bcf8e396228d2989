#pragma once
// Measurements of rendered audio. Samples are 32-bit floats; rates in Hz.

#include <cstddef>
#include <vector>

namespace testsupport {

float peak(const std::vector<float>& samples);  // largest magnitude
// The largest |other - reference| of one sample and where it is, for holding one rendering to
// another. A NaN counts as the largest; renderings of different lengths differ by infinity.
struct SampleDifference {
  float largest = 0.0f;
  size_t at = 0;
};
SampleDifference largestDifference(const std::vector<float>& reference,
                                   const std::vector<float>& other);
float rms(const std::vector<float>& samples);
bool allFinite(const std::vector<float>& samples);
// Largest magnitude below which a sample counts as silence: the anti-denormal pattern is 1e-7.
constexpr float kSilence = 1e-6f;
bool silent(const std::vector<float>& samples);
// Fundamental estimated from rising zero crossings between the first and the last one; 0 when
// fewer than two crossings.
double zeroCrossingFrequency(const std::vector<float>& samples, double sampleRate);
// Fundamental by autocorrelation, searched between minHz and maxHz: the shortest lag whose
// normalized correlation comes within 10 % of the best one (so a period is not mistaken for
// two), refined between samples. Robust against harmonics, chorus and slow modulation; 0 when
// the signal is silent or too short for the lowest frequency.
double autocorrelationFrequency(const std::vector<float>& samples, double sampleRate,
                                double minHz = 40.0, double maxHz = 4000.0);

}  // namespace testsupport

namespace testsupport {

// Power of every bin 0 .. n/2 - 1 of a Hann-windowed segment of n samples (n a power of two).
std::vector<double> powerSpectrum(const float* samples, size_t n);
// Integrated loudness of a stereo signal as broadcast meters give it (ITU-R BS.1770): K-weighted,
// in 400 ms blocks every 100 ms, gated at -70 LUFS and 10 dB below the ungated mean. In LUFS;
// kNoLoudness when nothing passes the gates.
constexpr double kNoLoudness = -200.0;
double integratedLoudness(const std::vector<float>& left, const std::vector<float>& right,
                          double sampleRate);
// Largest magnitude of the difference of neighbouring samples in [from, to).
float largestStep(const std::vector<float>& samples, size_t from, size_t to);
double mean(const std::vector<float>& samples);

}  // namespace testsupport
