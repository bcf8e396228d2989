/*
 * Loads two sound files completely into memory as floats and walks them in parallel, keeping the
 * largest difference, its frame and the first file's peak. Unreadable files or differing formats
 * return early with problem filled in and comparable still false, so the numbers mean something
 * only when comparable is set.
 */
#include "crosscheck/WavDifference.h"

#include <sndfile.h>

#include <cmath>
#include <limits>
#include <vector>

namespace crosscheck {
namespace {

struct WavData {
  SF_INFO info{};
  std::vector<float> samples;  // interleaved
};

bool readWav(const std::string& path, WavData& data) {
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &data.info);
  if (!file) return false;
  data.samples.resize(static_cast<size_t>(data.info.frames) *
                      static_cast<size_t>(data.info.channels));
  const sf_count_t read = sf_readf_float(file, data.samples.data(), data.info.frames);
  sf_close(file);
  // A file that delivers fewer frames than its header announces counts as unreadable.
  return read == data.info.frames;
}

}  // namespace

double WavDifference::largestDecibels() const {
  // Equal files skip the logarithm; otherwise 0.001, for example, gives -60 dB.
  if (largest <= 0.0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(largest);
}

WavDifference compareWavFiles(const std::string& first, const std::string& second) {
  WavDifference result;
  WavData a, b;
  if (!readWav(first, a)) {
    result.problem = "cannot read " + first;
    return result;
  }
  if (!readWav(second, b)) {
    result.problem = "cannot read " + second;
    return result;
  }
  if (a.info.samplerate != b.info.samplerate || a.info.channels != b.info.channels ||
      a.info.frames != b.info.frames) {
    result.problem =
        "the files differ in rate, channels or length: " + std::to_string(a.info.samplerate) +
        " Hz " + std::to_string(a.info.channels) + " ch " + std::to_string(a.info.frames) +
        " frames against " + std::to_string(b.info.samplerate) + " Hz " +
        std::to_string(b.info.channels) + " ch " + std::to_string(b.info.frames) + " frames";
    return result;
  }
  result.comparable = true;
  result.frames = a.info.frames;
  result.channels = a.info.channels;
  for (size_t i = 0; i < a.samples.size(); ++i) {
    // Two infinities of the same sign also subtract to NaN.
    const double difference = std::fabs(static_cast<double>(a.samples[i]) - b.samples[i]);
    // A NaN on either side is as far apart as samples can be.
    if (difference > result.largest || std::isnan(difference)) {
      result.largest =
          std::isnan(difference) ? std::numeric_limits<double>::infinity() : difference;
      // Samples are interleaved, so in stereo index 7 belongs to frame 7 / 2 = 3.
      result.largestAt = static_cast<int64_t>(i) / a.info.channels;
    }
    // std::fmax returns the other operand when one is NaN, so a NaN sample leaves the peak
    // unchanged.
    result.peak = std::fmax(result.peak, std::fabs(static_cast<double>(a.samples[i])));
  }
  return result;
}

}  // namespace crosscheck
