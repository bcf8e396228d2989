#pragma once
// How far two renders of the same song are apart, sample by sample: the builds for Linux and
// Windows must play the same samples (to rounding far below anything audible).

#include <cstdint>
#include <string>

namespace crosscheck {

struct WavDifference {
  bool comparable = false;  // both files read, with the same rate, channels and length
  std::string problem;      // why not, when not comparable
  int64_t frames = 0;
  int channels = 0;
  double largest = 0.0;   // largest |a - b| of one sample, full scale = 1.0
  int64_t largestAt = 0;  // the frame of it
  double peak = 0.0;      // largest |a| of the first file

  // The largest difference in dB of full scale; -infinity when the files are equal.
  double largestDecibels() const;
};

WavDifference compareWavFiles(const std::string& first, const std::string& second);

}  // namespace crosscheck
