// The system clock on Windows: the multimedia timer, and Sleep.
#include <windows.h>
// After windows.h, which it builds on.
#include <mmsystem.h>

#include "platform/Clock.h"

namespace platform {

uint32_t Clock::systemMilliseconds() {
  return timeGetTime();
}

void Clock::systemSleep(uint32_t milliseconds) {
  // Sleep(0) gives up the rest of the time slice, as the interface asks of a zero sleep.
  Sleep(milliseconds);
}

}  // namespace platform
