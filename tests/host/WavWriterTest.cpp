// WavWriter: integer samples round (silence stays 0), long files become RF64, and a write that
// fails leaves neither a file that looks complete nor a temporary behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "host/lib/WavWriter.h"

namespace {

std::string file(const std::string& name) {
  return hosttest::scratchFolder() + "/" + name;
}

std::string readText(const std::string& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names in the scratch folder that start with prefix.
std::vector<std::string> entriesStartingWith(const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(hosttest::scratchFolder())) {
    std::string name = entry.path().filename().string();
    // rfind with position 0 matches at the start of the name only. Temporaries named after their
    // target, with something appended, are therefore found along with the target.
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

struct ReadBack {
  int format = 0;
  sf_count_t frames = 0;
  std::vector<int> samples;  // full-scale 32-bit
};

ReadBack readBack(const std::string& path) {
  ReadBack result;
  SF_INFO info{};
  SNDFILE* wav = sf_open(path.c_str(), SFM_READ, &info);
  // An unreadable file yields zero frames and no samples, which the callers' size and format
  // checks then catch.
  if (!wav) return result;
  result.format = info.format;
  result.frames = info.frames;
  result.samples.resize(static_cast<size_t>(info.frames * info.channels));
  // libsndfile scales integers to the full 32 bits, so a 16-bit value sits in the upper half and a
  // shift by 16 brings it back.
  sf_read_int(wav, result.samples.data(), static_cast<sf_count_t>(result.samples.size()));
  sf_close(wav);
  return result;
}

TEST(WavWriter, IntegerSamplesRoundSoSilenceIsZeroAndOversClip) {
  const struct {
    WavFormat format;
    // Full scale is 32767, not 32768, and clipping is symmetric: -1.5 becomes -32767.
    int steps;  // full scale in steps of the format
    int shift;  // from the format's steps to 32-bit samples
  } formats[] = {{WavFormat::kPcm16, 32767, 16}, {WavFormat::kPcm24, 8388607, 8}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.steps);
    const float step = 1.0f / static_cast<float>(f.steps);
    // The fractions tell rounding from its alternatives: truncation would turn 0.75 of a step into
    // 0, and rounding down would turn -0.4 of a step into -1.
    const struct {
      float sample;
      int expected;  // in steps
    } cases[] = {{0.0f, 0},         {-0.0f, 0},        {-1e-20f, 0},        {0.4f * step, 0},
                 {-0.4f * step, 0}, {0.75f * step, 1}, {-0.75f * step, -1}, {1.5f, f.steps},
                 {-1.5f, -f.steps}, {1.0f, f.steps}};
    std::vector<float> samples;
    for (const auto& c : cases) samples.push_back(c.sample);
    const std::string path = file("rounding.wav");
    WavWriter writer;
    ASSERT_TRUE(writer.open(path, 8000, 1, f.format, static_cast<int64_t>(samples.size())));
    ASSERT_TRUE(writer.write(samples.data(), samples.size()));
    ASSERT_TRUE(writer.close()) << writer.error();
    ReadBack wav = readBack(path);
    // Stops here on a short read, because the loop below indexes both vectors together.
    ASSERT_EQ(wav.samples.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
      EXPECT_EQ(wav.samples[i] >> f.shift, cases[i].expected) << "sample " << samples[i];
  }
  // The plug-in's silence, its anti-denormal pattern of ±1e-7, is 0 in 16 bits.
  const float pattern[] = {-1e-7f, 1e-7f, -1e-7f, 1e-7f};
  WavWriter writer;
  // 1e-7 of full scale is about 0.003 of a 16-bit step, far below the half step that would round
  // to 1. Two stereo frames make the four samples compared.
  ASSERT_TRUE(writer.open(file("pattern.wav"), 8000, 2, WavFormat::kPcm16, 2));
  ASSERT_TRUE(writer.write(pattern, 2));
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(readBack(file("pattern.wav")).samples, std::vector<int>(4, 0));
}

TEST(WavWriter, DataPastTheRiffLimitIsWrittenAsCompleteRf64) {
  constexpr int64_t kFrames = 3000;
  // A small limit passed to the constructor exercises the switch to RF64 without writing
  // gigabytes.
  constexpr uint64_t kLimit = 1000;  // bytes, in place of 4 GiB
  std::vector<float> ramp(kFrames * 2);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i % 200) / 200.0f - 0.5f;
  const struct {
    WavFormat format;
    int subtype;
  } formats[] = {{WavFormat::kPcm16, SF_FORMAT_PCM_16},
                 {WavFormat::kPcm24, SF_FORMAT_PCM_24},
                 {WavFormat::kFloat32, SF_FORMAT_FLOAT}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.subtype);
    const std::string path = file("long.wav");
    WavWriter writer(kLimit);
    ASSERT_TRUE(writer.open(path, 8000, 2, f.format, kFrames));
    // Already decided at open from the announced length: 3000 stereo frames are 12000 bytes even
    // in 16 bits, well past 1000.
    EXPECT_TRUE(writer.isRf64());
    // Six blocks of 500 frames, so the sizes in the finished file must cover several writes and
    // not just the last.
    for (int64_t done = 0; done < kFrames; done += 500)
      ASSERT_TRUE(writer.write(ramp.data() + done * 2, 500)) << writer.error();
    ASSERT_TRUE(writer.close()) << writer.error();

    SF_INFO info{};
    SNDFILE* wav = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_RF64 | f.subtype);
    ASSERT_EQ(info.frames, kFrames);
    std::vector<float> frames(ramp.size());
    EXPECT_EQ(sf_readf_float(wav, frames.data(), kFrames), kFrames);
    sf_close(wav);
    // The odd stride visits both channels and different points of the 200-sample ramp. The
    // tolerance is about three 16-bit steps of 1/32768.
    for (size_t i = 0; i < ramp.size(); i += 997) EXPECT_NEAR(frames[i], ramp[i], 1e-4f) << i;
  }
  // Below the limit the file stays a plain WAV.
  WavWriter plain(kLimit);
  // 250 frames of 16-bit stereo are exactly 1000 bytes, so data that just reaches the limit still
  // fits a plain WAV.
  ASSERT_TRUE(plain.open(file("short.wav"), 8000, 2, WavFormat::kPcm16, 250));
  EXPECT_FALSE(plain.isRf64());
  ASSERT_TRUE(plain.write(ramp.data(), 250));
  ASSERT_TRUE(plain.close());
  EXPECT_EQ(readBack(file("short.wav")).format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

TEST(WavWriter, APlainWavRefusesToGrowPastTheLimitAndLeavesNoFile) {
  std::vector<float> block(600, 0.25f);
  WavWriter writer(1000);
  // 100 frames announce 400 bytes, which selects the plain format. That choice cannot be changed
  // once writing has begun.
  ASSERT_TRUE(writer.open(file("announced-short.wav"), 8000, 2, WavFormat::kPcm16, 100));
  // More than was announced, but within the limit, so it is accepted.
  EXPECT_TRUE(writer.write(block.data(), 200));  // 800 bytes
  // Another 400 bytes would make 1200, past the limit of 1000.
  EXPECT_FALSE(writer.write(block.data(), 100));
  EXPECT_NE(writer.error().find("4 GiB"), std::string::npos) << writer.error();
  writer.discard();
  // Checked while the writer still exists, so discard itself must have removed the file, not the
  // destructor.
  EXPECT_TRUE(entriesStartingWith("announced-short.wav").empty());
}

// A file size limit in a child process makes the kernel refuse the writes (EFBIG), as a full
// disk refuses them with ENOSPC.
TEST(WavWriter, AFailedWriteLeavesNoFileAndAnOlderFileIntact) {
  const std::string fresh = file("refused.wav");
  const std::string older = file("older.wav");
  { std::ofstream(older) << "an earlier render"; }
  // The limit and the ignored signal belong to a whole process; a child keeps them away from the
  // remaining tests.
  pid_t child = fork();
  if (child == 0) {
    // 16 KiB against the 264600 bytes of one second of 24-bit stereo, so the limit is reached
    // early.
    rlimit limit{16 << 10, 16 << 10};
    // By default this signal kills the process at the limit. Ignored, it lets the write fail with
    // an error the writer can report.
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    std::vector<float> second(44100 * 2, 0.5f);
    for (const std::string& path : {fresh, older}) {
      // Made anew for each path and destroyed at the end of the pass, so any cleanup is done
      // before the parent looks at the folder.
      WavWriter writer;
      if (!writer.open(path, 44100, 2, WavFormat::kPcm24, 44100)) _exit(4);
      // Buffered data may reach the kernel as late as close, so a failure in either call counts.
      // Close is skipped when the write has already failed.
      bool failed = !writer.write(second.data(), 44100) || !writer.close();
      if (!failed || writer.error().empty()) _exit(5);
    }
    // _exit ends the child without running the parent's exit handlers or flushing its copied
    // output buffers. Codes 3, 4 and 5 tell which step went wrong.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The exit code has a meaning only if the child was not ended by a signal.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(entriesStartingWith("refused.wav").empty());
  // The earlier content survives only if the new data was kept apart from it until complete.
  EXPECT_EQ(readText(older), "an earlier render");
  EXPECT_EQ(entriesStartingWith("older.wav"), std::vector<std::string>{"older.wav"});
}

TEST(WavWriter, AFolderIsReportedAsAFolderAndAPipeIsNotReplaced) {
  WavWriter writer;
  EXPECT_FALSE(writer.open(hosttest::scratchFolder(), 44100, 2, WavFormat::kPcm24, 10));
  EXPECT_NE(writer.error().find("is a folder"), std::string::npos) << writer.error();

  // Devices and pipes (/dev/null) are written in place, never renamed over; a pipe cannot take a
  // WAV file, so the open fails and the pipe stays.
  const std::string pipe = file("pipe.wav");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A reader has to be there first, or opening the pipe for writing would block. O_NONBLOCK lets
  // this open return although no writer exists yet.
  int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(writer.open(pipe, 44100, 2, WavFormat::kPcm24, 10));
  ::close(reader);
  struct stat info {};
  ASSERT_EQ(stat(pipe.c_str(), &info), 0);
  // Renaming a finished file over the path would have left a regular file here.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(entriesStartingWith("pipe.wav"), std::vector<std::string>{"pipe.wav"});
}

}  // namespace
