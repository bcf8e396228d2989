#include "engine/oscillators/ParallelJobs.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {
constexpr int32_t kMostThreads = 4;
constexpr int32_t kBlocksPerThread = 8;
}  // namespace

int32_t ParallelJobs::defaultThreadCount() {
  const auto cores = static_cast<int32_t>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMostThreads);
}

// The jobs are handed out in small blocks from one counter, so a thread that starts late or runs
// slowly (a busy machine) leaves its part to the others instead of holding up the end.
void ParallelJobs::run(int32_t jobCount, int32_t threadCount,
                       const std::function<void(int32_t first, int32_t end)>& work) {
  if (jobCount <= 0) return;
  const int32_t threads = std::clamp(threadCount, 1, jobCount);
  const int32_t block = std::max(1, jobCount / (threads * kBlocksPerThread));
  std::atomic<int32_t> next{0};
  const auto takeBlocks = [&] {
    for (int32_t first; (first = next.fetch_add(block)) < jobCount;)
      work(first, std::min(first + block, jobCount));
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    while (static_cast<int32_t>(helpers.size()) < threads - 1) helpers.emplace_back(takeBlocks);
  } catch (const std::system_error&) {
    // Fewer helpers: the caller takes what they would have.
  }
  takeBlocks();
  for (std::thread& helper : helpers) helper.join();
}
