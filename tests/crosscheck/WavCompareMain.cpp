// orbex-wav-compare A.wav B.wav [LIMIT_DB]: the largest difference of one sample between two
// renders, in dB of full scale; exit status 0 when it is at most LIMIT_DB (default -100), 1 when
// it is above, 2 when the files cannot be compared.
#include <cstdio>
#include <cstdlib>

#include "crosscheck/WavDifference.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: orbex-wav-compare A.wav B.wav [LIMIT_DB]\n");
    return 2;
  }
  const double limitDecibels = argc == 4 ? std::atof(argv[3]) : -100.0;
  const crosscheck::WavDifference difference = crosscheck::compareWavFiles(argv[1], argv[2]);
  if (!difference.comparable) {
    std::fprintf(stderr, "orbex-wav-compare: %s\n", difference.problem.c_str());
    return 2;
  }
  const double decibels = difference.largestDecibels();
  std::printf("%lld frames, %d channels, peak %.3f: ", static_cast<long long>(difference.frames),
              difference.channels, difference.peak);
  if (difference.largest == 0.0)
    std::printf("every sample equal\n");
  else
    std::printf("largest difference %.1f dB at frame %lld (limit %.1f dB)\n", decibels,
                static_cast<long long>(difference.largestAt), limitDecibels);
  return decibels <= limitDecibels ? 0 : 1;
}
