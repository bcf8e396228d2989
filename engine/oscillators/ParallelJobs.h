#pragma once
// Runs a count of independent jobs on a few threads at once: the caller's and up to
// threadCount - 1 more, and returns when all are done. For work that holds up opening the plug-in
// (the waveform build). Starts threads, so it allocates: user-interface thread only, never the
// audio thread.

#include <cstdint>
#include <functional>

namespace ParallelJobs {
// Threads worth using for a build: the machine's cores, at most 4 (the shares get too small to
// pay for starting a thread beyond that), at least 1.
int32_t defaultThreadCount();
// Calls work(first, end) for disjoint blocks [first, end) that together cover 0..jobCount - 1,
// from any of the threads. When no thread can be started the caller does every block.
void run(int32_t jobCount, int32_t threadCount,
         const std::function<void(int32_t first, int32_t end)>& work);
}  // namespace ParallelJobs
