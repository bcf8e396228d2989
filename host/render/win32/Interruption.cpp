// Console interruptions on Windows: Ctrl-C, Ctrl-Break and a closed console window. The handler
// runs on a thread of its own, so the note is atomic.
#include "host/render/Interruption.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<int> caught{0};

BOOL WINAPI note(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  caught.store(static_cast<int>(event) + 1);
  // A closed window ends the process as soon as this returns: wait for the render to stop and
  // remove its temporary (the process ends meanwhile, or the system ends it after 5 s).
  if (event == CTRL_CLOSE_EVENT) Sleep(5000);
  return TRUE;
}

}  // namespace

void catchInterruptions() {
  SetConsoleCtrlHandler(note, TRUE);
}

int interruption() {
  return caught.load();
}
