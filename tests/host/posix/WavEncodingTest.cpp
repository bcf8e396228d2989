// WavEncoding, the WAV bytes of the Windows build, against what libsndfile (the Linux build's
// WavWriter) writes for the same samples: the same file for 16- and 24-bit PCM, the same format
// record and samples for float.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/HostTestSupport.h"
#include "host/lib/WavEncoding.h"
#include "host/lib/WavWriter.h"

namespace {

// Edges of clipping and rounding, the anti-denormal pattern, and a ramp through the range.
std::vector<float> testSamples() {
  std::vector<float> samples = {0.0f,
                                -0.0f,
                                1e-7f,
                                -1e-7f,
                                1.0f,
                                -1.0f,
                                1.5f,
                                -2.0f,
                                0.5f,
                                -0.5f,
                                0.99999f,
                                -0.99999f,
                                1.0f / 32767.0f * 0.5f,
                                -1.0f / 8388607.0f * 1.5f};
  for (int i = 0; i < 1001; ++i) samples.push_back(-1.2f + 2.4f * static_cast<float>(i) / 1000.0f);
  return samples;
}

std::vector<uint8_t> writtenByLibsndfile(WavFormat format, int channels,
                                         const std::vector<float>& samples) {
  std::string path = hosttest::scratchFolder() + "/encoding.wav";
  WavWriter writer;
  size_t frames = samples.size() / static_cast<size_t>(channels);
  EXPECT_TRUE(writer.open(path, 48000, channels, format, static_cast<int64_t>(frames)));
  EXPECT_TRUE(writer.write(samples.data(), frames));
  EXPECT_TRUE(writer.close());
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> encoded(WavFormat format, int channels, const std::vector<float>& samples) {
  size_t frames = samples.size() / static_cast<size_t>(channels);
  std::vector<uint8_t> bytes = wavHeader(WavLayout{48000, channels, format, false}, frames);
  appendWavSamples(format, samples.data(), frames * static_cast<size_t>(channels), bytes);
  if (wavNeedsPadByte(frames * static_cast<size_t>(channels * bytesPerSample(format))))
    bytes.push_back(0);
  return bytes;
}

// The body of the first chunk named `tag` after the RIFF header; empty when there is none.
std::vector<uint8_t> chunk(const std::vector<uint8_t>& file, const char* tag) {
  for (size_t at = 12; at + 8 <= file.size();) {
    uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 |
                    static_cast<uint32_t>(file[at + 7]) << 24;
    if (std::memcmp(&file[at], tag, 4) == 0 && at + 8 + size <= file.size())
      return std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + size);
    at += 8 + size + (size & 1);
  }
  return {};
}

TEST(WavEncoding, IntegerFilesAreTheBytesLibsndfileWrites) {
  std::vector<float> samples = testSamples();
  for (WavFormat format : {WavFormat::kPcm16, WavFormat::kPcm24}) {
    // Stereo, and mono with an odd count of 24-bit samples (the data chunk needs a pad byte).
    for (int channels : {2, 1}) {
      std::vector<float> used = samples;
      used.resize(used.size() - used.size() % static_cast<size_t>(channels));
      EXPECT_EQ(encoded(format, channels, used), writtenByLibsndfile(format, channels, used))
          << "bytes per sample " << bytesPerSample(format) << ", channels " << channels;
    }
  }
}

TEST(WavEncoding, FloatFilesHaveLibsndfilesFormatFactAndSamples) {
  std::vector<float> samples = testSamples();
  std::vector<uint8_t> ours = encoded(WavFormat::kFloat32, 2, samples);
  std::vector<uint8_t> theirs = writtenByLibsndfile(WavFormat::kFloat32, 2, samples);
  for (const char* tag : {"fmt ", "fact", "data"}) {
    EXPECT_FALSE(chunk(ours, tag).empty()) << tag;
    EXPECT_EQ(chunk(ours, tag), chunk(theirs, tag)) << tag;
  }
  // The RIFF size counts exactly what follows it.
  uint32_t riffSize = ours[4] | ours[5] << 8 | ours[6] << 16 | static_cast<uint32_t>(ours[7]) << 24;
  EXPECT_EQ(riffSize, ours.size() - 8);
}

TEST(WavEncoding, AnRf64HeaderCarriesTheSizesInItsDs64Chunk) {
  const uint64_t frames = 3u << 29;  // 6 GiB of 24-bit stereo
  std::vector<uint8_t> header = wavHeader(WavLayout{44100, 2, WavFormat::kPcm24, true}, frames);
  ASSERT_EQ(std::string(header.begin(), header.begin() + 4), "RF64");
  EXPECT_EQ(header.size(), wavHeader(WavLayout{44100, 2, WavFormat::kPcm24, true}, 0).size());
  std::vector<uint8_t> ds64 = chunk(header, "ds64");
  ASSERT_EQ(ds64.size(), 28u);
  auto word64 = [&](size_t at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | ds64[at + i];
    return value;
  };
  const uint64_t dataBytes = frames * 6;
  EXPECT_EQ(word64(8), dataBytes);
  EXPECT_EQ(word64(16), frames);
  EXPECT_EQ(word64(0), header.size() - 8 + dataBytes);  // the RIFF size, past 4 GiB
  // The 32-bit fields say "see ds64".
  EXPECT_EQ(std::vector<uint8_t>(header.begin() + 4, header.begin() + 8),
            std::vector<uint8_t>(4, 0xff));
  EXPECT_EQ(std::vector<uint8_t>(header.end() - 4, header.end()), std::vector<uint8_t>(4, 0xff));
}

}  // namespace
