// Message boxes on Windows: MessageBoxA, modal on the calling thread; where no box can be shown
// (InteractiveSession) or the box fails, standard error.
#include <windows.h>

#include "platform/StandardErrorAnswer.h"
#include "platform/SystemDialogs.h"
#include "platform/win32/InteractiveSession.h"

namespace platform {

MessageDialog::Answer presentSystemMessage(const std::string& caption, const std::string& text,
                                           MessageDialog::Kind kind) {
  if (!dialogsCanBeShown()) return answerOnStandardError(caption, text, kind);
  bool question = kind == MessageDialog::Kind::YesNo;
  // No owner window: the box is modal to the calling thread's windows (MB_TASKMODAL) and stays
  // above the host's.
  UINT style = (question ? MB_YESNO | MB_ICONQUESTION : MB_OK | MB_ICONINFORMATION) | MB_TASKMODAL |
               MB_SETFOREGROUND | MB_TOPMOST;
  switch (MessageBoxA(nullptr, text.c_str(), caption.c_str(), style)) {
    case IDOK:
      return MessageDialog::Answer::Ok;
    case IDYES:
      return MessageDialog::Answer::Yes;
    case IDNO:
      return MessageDialog::Answer::No;
    default:  // 0: the box could not be made
      return answerOnStandardError(caption, text, kind);
  }
}

}  // namespace platform
