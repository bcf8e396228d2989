#include "engine/oscillators/ParallelJobs.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace {
constexpr int32_t kMostThreads = 4;
}  // namespace

int32_t ParallelJobs::defaultThreadCount() {
  const auto cores = static_cast<int32_t>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMostThreads);
}

void ParallelJobs::run(int32_t jobCount, int32_t threadCount,
                       const std::function<void(int32_t first, int32_t end)>& work) {
  if (jobCount <= 0) return;
  const int32_t shares = std::clamp(threadCount, 1, jobCount);
  const auto shareStart = [&](int32_t share) {
    return static_cast<int32_t>(int64_t{jobCount} * share / shares);
  };
  std::vector<std::thread> helpers;
  helpers.reserve(shares - 1);
  // The caller takes share 0 after starting the others; a share without a thread runs inline.
  for (int32_t share = 1; share < shares; ++share) {
    const int32_t first = shareStart(share);
    const int32_t end = shareStart(share + 1);
    try {
      helpers.emplace_back([&work, first, end] { work(first, end); });
    } catch (const std::system_error&) {
      work(first, end);
    }
  }
  work(0, shareStart(1));
  for (std::thread& helper : helpers) helper.join();
}
