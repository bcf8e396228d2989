#include "platform/win32/InteractiveSession.h"

#include <windows.h>

#include <cstdlib>

namespace platform {

bool dialogsCanBeShown() {
  const char* switchedOff = std::getenv("ORBEX_NO_DIALOGS");
  if (switchedOff && switchedOff[0] != '\0') return false;
  USEROBJECTFLAGS flags{};
  HWINSTA station = GetProcessWindowStation();
  // When the station cannot be asked, try the dialog: its own failure is handled.
  if (!station || !GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr))
    return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace platform
