#pragma once
// A few threads that share out one run of independent jobs with the caller's thread. They are
// started when the object is made and wait until the jobs come, so that starting them overlaps
// whatever the caller prepares in between (the waveform build adds its recipes meanwhile). For
// work that holds up opening the plug-in. Starts threads and allocates: user-interface thread
// only, never the audio thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ParallelJobs {
 public:
  using Work = std::function<void(int32_t first, int32_t end)>;

  // Threads worth using for a build: the machine's cores, at most 4 (the shares get too small to
  // pay for starting a thread beyond that), at least 1.
  static int32_t defaultThreadCount();

  // Starts threadCount - 1 helpers (as many as the system gives).
  explicit ParallelJobs(int32_t threadCount);
  // Ends the helpers; they run nothing when run was never called.
  ~ParallelJobs();
  ParallelJobs(const ParallelJobs&) = delete;
  ParallelJobs& operator=(const ParallelJobs&) = delete;

  // Calls work(first, end) for disjoint blocks [first, end) that together cover 0..jobCount - 1,
  // from the caller's thread and the helpers, and returns when all are done; the helpers end with
  // it, so a later run is the caller's alone.
  void run(int32_t jobCount, const Work& work);

 private:
  void helperLoop();
  void takeBlocks();
  void endHelpers();

  int32_t threadCount_;
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable posted_;
  const Work* work_ = nullptr;  // set, with the two below, under mutex_ before helpers read them
  int32_t jobCount_ = 0;
  int32_t block_ = 1;
  bool ending_ = false;
  std::atomic<int32_t> next_{0};
};
