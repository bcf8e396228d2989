#pragma once
// Counts the allocations a thread makes while it has counting switched on. A test program that
// calls these gets this library's replacement of the global operator new, so use them in test
// programs that check a real-time path allocates nothing.
//
//   testsupport::resetAllocationsSeen();
//   testsupport::countAllocations(true);
//   renderSomething();
//   testsupport::countAllocations(false);
//   EXPECT_EQ(testsupport::allocationsSeen(), 0);
//
// Probe the hook with a direct `::operator new` call: a new-expression may be elided.

namespace testsupport {

// Switches counting on or off for the calling thread.
void countAllocations(bool on);
// Allocations counted since the last reset, on every thread that counts.
int allocationsSeen();
void resetAllocationsSeen();

}  // namespace testsupport
