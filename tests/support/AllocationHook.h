#pragma once
// Counts the allocations a thread makes while it has counting switched on. A test program that
// uses these names gets this library's replacement of the global operator new, so use them in
// test programs that check a real-time path allocates nothing.
//
//   countAllocations = true;
//   renderSomething();
//   countAllocations = false;
//   EXPECT_EQ(allocationsSeen.load(), 0);
//
// Probe the hook with a direct `::operator new` call: a new-expression may be elided.

#include <atomic>

namespace testsupport {

extern thread_local bool countAllocations;
extern std::atomic<int> allocationsSeen;

}  // namespace testsupport
