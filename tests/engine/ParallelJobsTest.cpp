// Sharing a count of jobs out among threads: every job runs exactly once, whatever the count of
// jobs and threads, and helpers that get no jobs end cleanly.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "engine/oscillators/ParallelJobs.h"

namespace {

TEST(ParallelJobs, EveryJobRunsExactlyOnce) {
  struct Case {
    int jobs, threads;
  };
  for (const Case& c :
       {Case{0, 4}, Case{1, 4}, Case{5, 1}, Case{10, 3}, Case{750, 4}, Case{3, 0}, Case{7, 64}}) {
    auto runs = std::make_unique<std::atomic<int>[]>(c.jobs);
    const ParallelJobs::Work count = [&](int32_t first, int32_t end) {
      ASSERT_LT(first, end);
      ASSERT_LE(end, c.jobs);
      for (int32_t job = first; job < end; ++job) runs[job].fetch_add(1);
    };
    ParallelJobs jobs(c.threads);
    jobs.run(c.jobs, count);
    for (int job = 0; job < c.jobs; ++job)
      EXPECT_EQ(runs[job].load(), 1) << c.jobs << " jobs on " << c.threads << ", job " << job;
    // The helpers have ended: a second run is the caller's alone, and still runs every job.
    jobs.run(c.jobs, count);
    for (int job = 0; job < c.jobs; ++job) EXPECT_EQ(runs[job].load(), 2) << job;
  }
  // Helpers that never get jobs end with the object.
  { ParallelJobs unused(4); }
  EXPECT_GE(ParallelJobs::defaultThreadCount(), 1);
  EXPECT_LE(ParallelJobs::defaultThreadCount(), 4);
}

}  // namespace
