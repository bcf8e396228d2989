/*
 * Checks the random number source against a known sequence, its range, its repetition after
 * reseeding, and its use from two threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "plugin/RandomGenerator.h"

namespace {

// These are the numbers the Windows C runtime's rand gives after srand(1). Its first step is 1 *
// 214013 + 2531011 = 2745024, and shifting that right by 16 bits gives 41.
TEST(RandomGenerator, FollowsTheCLibrarySequenceOfTheOriginalSystem) {
  RandomGenerator random;
  random.seed(1);
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int32_t value : expected) EXPECT_EQ(random.next(), value);
}

TEST(RandomGenerator, StaysWithin15BitsAndReseedingRepeats) {
  RandomGenerator random(12345);
  std::vector<int32_t> first;
  // Each bound starts at the opposite end, so both 0 and kMax must really be drawn for the checks
  // to pass.
  int32_t low = RandomGenerator::kMax, high = 0;
  for (int i = 0; i < 100000; ++i) {
    const int32_t value = random.next();
    low = std::min(low, value);
    high = std::max(high, value);
    if (i < 16) first.push_back(value);
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, RandomGenerator::kMax);
  random.seed(12345);
  for (int32_t value : first) EXPECT_EQ(random.next(), value);
  EXPECT_LE(random.nextUnit(), 1.0f);
}

// Draws from two threads at once take numbers of the one sequence, none twice and none torn.
TEST(RandomGenerator, ConcurrentDrawsShareOneSequence) {
  constexpr int kDraws = 50000;
  RandomGenerator reference(7), shared(7);
  std::vector<int32_t> expected;
  for (int i = 0; i < 2 * kDraws; ++i) expected.push_back(reference.next());

  std::vector<int32_t> a, b;
  std::thread first([&] {
    for (int i = 0; i < kDraws; ++i) a.push_back(shared.next());
  });
  std::thread second([&] {
    for (int i = 0; i < kDraws; ++i) b.push_back(shared.next());
  });
  first.join();
  second.join();
  // How the threads interleave is not fixed, so both sides are sorted and compared as collections.
  // A number lost or drawn twice would leave them unequal.
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(a, expected);
}

}  // namespace
