#include "engine/oscillators/ParallelJobs.h"

#include <algorithm>
#include <system_error>

namespace {
constexpr int32_t kMostThreads = 4;
constexpr int32_t kBlocksPerThread = 8;
}  // namespace

int32_t ParallelJobs::defaultThreadCount() {
  const auto cores = static_cast<int32_t>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMostThreads);
}

ParallelJobs::ParallelJobs(int32_t threadCount) : threadCount_(std::max(threadCount, 1)) {
  helpers_.reserve(threadCount_ - 1);
  try {
    while (static_cast<int32_t>(helpers_.size()) < threadCount_ - 1)
      helpers_.emplace_back([this] { helperLoop(); });
  } catch (const std::system_error&) {
    // Fewer helpers: the caller takes what they would have.
  }
}

ParallelJobs::~ParallelJobs() {
  endHelpers();
}

void ParallelJobs::helperLoop() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    posted_.wait(lock, [this] { return work_ != nullptr || ending_; });
    if (!work_) return;
  }
  takeBlocks();
}

// The jobs are handed out in small blocks from one counter, so a helper that starts late or runs
// slowly (a busy machine) leaves its part to the others instead of holding up the end.
void ParallelJobs::run(int32_t jobCount, const Work& work) {
  if (jobCount > 0) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work_ = &work;
      jobCount_ = jobCount;
      block_ = std::max(1, jobCount / (threadCount_ * kBlocksPerThread));
      next_.store(0);
    }
    posted_.notify_all();
    takeBlocks();
  }
  endHelpers();
  std::lock_guard<std::mutex> lock(mutex_);
  work_ = nullptr;
}

void ParallelJobs::takeBlocks() {
  for (int32_t first; (first = next_.fetch_add(block_)) < jobCount_;)
    (*work_)(first, std::min(first + block_, jobCount_));
}

void ParallelJobs::endHelpers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  posted_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
  helpers_.clear();
}
