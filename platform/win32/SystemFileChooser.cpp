// The open and save dialogs on Windows: GetOpenFileNameA and GetSaveFileNameA, explorer style,
// modal to the owner window. Where no dialog can be shown (InteractiveSession) the choice counts
// as cancelled.
#include <windows.h>
// After windows.h, which it builds on.
#include <commdlg.h>

#include "platform/SystemDialogs.h"
#include "platform/win32/FileDialogRequest.h"
#include "platform/win32/InteractiveSession.h"

namespace platform {

bool chooseWithSystemDialog(const FileChooser::Request& request, std::string& path) {
  if (!dialogsCanBeShown()) return false;
  FileDialogRequest dialog(request);
  BOOL chosen = request.mode == FileChooser::Mode::Save ? GetSaveFileNameA(&dialog.dialog())
                                                        : GetOpenFileNameA(&dialog.dialog());
  // FALSE also for a path too long for the dialog's room (CommDlgExtendedError tells): a
  // cut path would name some other file, so that counts as cancelled too.
  if (!chosen || dialog.chosenPath().empty()) return false;
  path = dialog.chosenPath();
  return true;
}

}  // namespace platform
