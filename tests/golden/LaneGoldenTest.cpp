// Every factory program's phrase and the demo song sound the same through the voice lanes as
// through each voice's own chain (the reference the recorded hashes were made with): no sample
// differs by more than -120 dB of full scale. For each lane width the CPU has.

#include <gtest/gtest.h>

#include <vector>

#include "GoldenFacts.h"
#include "engine/lanes/LaneWidth.h"
#include "support/Measure.h"

namespace {

constexpr float kLimit = 1.0e-6f;  // -120 dB of full scale

class LaneGolden : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    if (!lanes::laneWidthAvailable(GetParam()))
      GTEST_SKIP() << "this CPU cannot run lanes of width " << GetParam()
                   << (GetParam() == lanes::kAvx2Lanes ? " (no AVX2 and FMA)" : " (no SSE2)");
  }
};

TEST_P(LaneGolden, EveryFactoryProgramSoundsAsThroughEachVoice) {
  const std::vector<golden::FactoryProgram> programs = golden::factoryPrograms();
  ASSERT_FALSE(programs.empty());
  for (const golden::FactoryProgram& program : programs) {
    std::string error;
    const testsupport::Rendered reference =
        golden::programAudio(program, lanes::kScalarLanes, error);
    const testsupport::Rendered laned = golden::programAudio(program, GetParam(), error);
    ASSERT_TRUE(error.empty()) << program.key << ": " << error;
    for (const auto& channel : {std::make_pair(&reference.left, &laned.left),
                                std::make_pair(&reference.right, &laned.right)}) {
      EXPECT_GT(testsupport::peak(*channel.first), 0.0f) << program.key << " must sound";
      EXPECT_LE(testsupport::largestDifference(*channel.first, *channel.second).largest, kLimit)
          << program.key;
    }
  }
}

TEST_P(LaneGolden, TheDemoSongSoundsAsThroughEachVoice) {
  std::string error;
  const std::vector<float> reference = golden::demoAudio(lanes::kScalarLanes, error);
  const std::vector<float> laned = golden::demoAudio(GetParam(), error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_GT(testsupport::peak(reference), 0.01f);
  EXPECT_LE(testsupport::largestDifference(reference, laned).largest, kLimit);
}

INSTANTIATE_TEST_SUITE_P(Widths, LaneGolden,
                         ::testing::Values(lanes::kSse2Lanes, lanes::kAvx2Lanes),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == lanes::kAvx2Lanes ? "Avx2" : "Sse2";
                         });

}  // namespace
