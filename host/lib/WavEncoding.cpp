/*
 * Builds the leading chunks of a WAV file and encodes float samples as its little-endian sample
 * bytes, all in memory and without touching a file. wavHeader works out the sizes first, then
 * emits chunk after chunk through ByteWriter and ends with the size field of the data chunk, so
 * the samples must follow it directly. appendWavSamples extends the caller's vector with those
 * samples. Neither keeps state between calls: the caller counts the frames and adds the pad byte.
 */
#include "host/lib/WavEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint32_t kUnknownSize = 0xffffffffu;  // the 32-bit fields of an RF64 file

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& bytes) : bytes(bytes) {}
  // The array type admits four-character literals; their closing zero is not written.
  void tag(const char (&text)[5]) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(text[i]));
  }
  void u16(uint16_t value) { little(value, 2); }
  void u32(uint32_t value) { little(value, 4); }
  void u64(uint64_t value) { little(value, 8); }

 private:
  void little(uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  std::vector<uint8_t>& bytes;
};

// A size past 32 bits becomes 0xffffffff instead of wrapping: 0x100000010 would otherwise be
// stored as 16.
uint32_t fitted(uint64_t size) {
  return size > kUnknownSize ? kUnknownSize : static_cast<uint32_t>(size);
}

}  // namespace

std::vector<uint8_t> wavHeader(const WavLayout& layout, uint64_t frames) {
  const bool isFloat = layout.format == WavFormat::kFloat32;
  const uint16_t sampleBytes = static_cast<uint16_t>(bytesPerSample(layout.format));
  const uint16_t frameBytes = static_cast<uint16_t>(sampleBytes * layout.channels);
  // 100 frames of 16-bit stereo make 400 data bytes and a riffBytes of 4 + 8 + 16 + 8 + 400 = 436,
  // for a file of 444 bytes with a 44-byte header.
  const uint64_t dataBytes = frames * frameBytes;
  const uint32_t fmtBytes = 16;  // the plain format record, float files included, as libsndfile
  const uint32_t ds64Bytes = 28;

  // Everything after "RIFF"/"RF64" and its size field.
  uint64_t riffBytes = 4 + 8 + fmtBytes + (isFloat ? 8 + 4 : 0) + 8 + dataBytes +
                       (wavNeedsPadByte(dataBytes) ? 1 : 0);
  if (layout.rf64) riffBytes += 8 + ds64Bytes;

  std::vector<uint8_t> header;
  ByteWriter out(header);
  if (layout.rf64) {
    out.tag("RF64");
    // The true sizes are in the ds64 chunk; this field and those of the fact and data chunks hold
    // 0xffffffff.
    out.u32(kUnknownSize);
    out.tag("WAVE");
    out.tag("ds64");
    out.u32(ds64Bytes);
    out.u64(riffBytes);
    out.u64(dataBytes);
    out.u64(frames);
    out.u32(0);  // no table of further chunk sizes
  } else {
    out.tag("RIFF");
    out.u32(fitted(riffBytes));
    out.tag("WAVE");
  }
  out.tag("fmt ");
  out.u32(fmtBytes);
  out.u16(isFloat ? kFormatFloat : kFormatPcm);
  out.u16(static_cast<uint16_t>(layout.channels));
  out.u32(static_cast<uint32_t>(layout.sampleRate));
  out.u32(static_cast<uint32_t>(layout.sampleRate) * frameBytes);
  out.u16(frameBytes);
  out.u16(static_cast<uint16_t>(8 * sampleBytes));
  if (isFloat) {
    out.tag("fact");
    out.u32(4);
    out.u32(layout.rf64 ? kUnknownSize : fitted(frames));
  }
  out.tag("data");
  out.u32(layout.rf64 ? kUnknownSize : fitted(dataBytes));
  return header;
}

void appendWavSamples(WavFormat format, const float* samples, size_t count,
                      std::vector<uint8_t>& bytes) {
  const size_t start = bytes.size();
  bytes.resize(start + count * static_cast<size_t>(bytesPerSample(format)));
  uint8_t* out = bytes.data() + start;
  if (format == WavFormat::kFloat32) {
    for (size_t i = 0; i < count; ++i, out += 4) {
      uint32_t word = 0;
      // The bit pattern is taken unchanged, so values beyond ±1.0 survive; 1.0f is 0x3f800000 and
      // is stored as 00 00 80 3f.
      std::memcpy(&word, &samples[i], sizeof word);
      for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(word >> (8 * b));
    }
    return;
  }
  const int sampleBytes = bytesPerSample(format);
  // For 16 bits, 0.5 gives 16383.5 and rounds to 16384, and -1.0 gives -32767, so -32768 does not
  // occur.
  const float scale = format == WavFormat::kPcm16 ? 32767.0f : 8388607.0f;
  for (size_t i = 0; i < count; ++i, out += sampleBytes) {
    // The product in float, rounded as lrintf does, gives the steps libsndfile gives.
    const long step = std::lrint(std::clamp(samples[i], -1.0f, 1.0f) * scale);
    const uint32_t word = static_cast<uint32_t>(step);
    for (int b = 0; b < sampleBytes; ++b) out[b] = static_cast<uint8_t>(word >> (8 * b));
  }
}
