#pragma once
// The system's own dialogs, defined once per backend (posix/: the dialog tool, win32/: common
// dialogs and MessageBoxA); FileChooser::system() and MessageDialog::system() present them.
//
// User-interface thread; modal on the calling thread.

#include <string>

#include "platform/FileChooser.h"
#include "platform/MessageDialog.h"

namespace platform {

// True with the chosen full path; false when cancelled or when no dialog can be shown.
bool chooseWithSystemDialog(const FileChooser::Request& request, std::string& path);

// The user's answer; standard error answers where no box can be shown.
MessageDialog::Answer presentSystemMessage(const std::string& caption, const std::string& text,
                                           MessageDialog::Kind kind);

}  // namespace platform
