#pragma once
// Whether a dialog may be shown: not when the process runs without a visible window station (a
// service), and not when the environment variable ORBEX_NO_DIALOGS is set to anything but ""
// (test runs and unattended renders: a box nobody can close would hang them).

namespace platform {

bool dialogsCanBeShown();

}  // namespace platform
