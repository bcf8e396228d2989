// The bytes of a WAV file, for the writer that has no library to make them (Windows): the
// header (RIFF, or RF64 with its ds64 chunk for data past the 32-bit sizes) and the samples.
//
// Samples are little-endian. Integer formats take the sample clipped to ±1.0, scaled by the
// largest step (32767, 8388607) and rounded to the nearest step (ties to even), so silence is 0
// and the bytes are those libsndfile writes for the same samples; float samples are kept as
// they are. The chunks are those libsndfile writes (a 16-byte format record; float files with a
// fact chunk) except its PEAK chunk of float files, which carries the time of writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/lib/WavFormat.h"

struct WavLayout {
  int sampleRate = 44100;
  int channels = 2;
  WavFormat format = WavFormat::kPcm24;
  bool rf64 = false;
};

// The header of a file holding `frames` frames. Its length depends only on the layout, so the
// header written at the start can be rewritten in place once the count is known.
std::vector<uint8_t> wavHeader(const WavLayout& layout, uint64_t frames);

// Appends `count` samples in the file's encoding.
void appendWavSamples(WavFormat format, const float* samples, size_t count,
                      std::vector<uint8_t>& bytes);

// The data chunk of an odd length is followed by one zero byte.
constexpr bool wavNeedsPadByte(uint64_t dataBytes) {
  return (dataBytes & 1u) != 0;
}
