// Message boxes on Windows: MessageBoxA, modal on the calling thread; where no box can be shown
// (InteractiveSession) or the box fails, standard error.
#include <windows.h>

#include "platform/MessageDialog.h"
#include "platform/StandardErrorAnswer.h"
#include "platform/win32/InteractiveSession.h"

namespace platform {
namespace {

class SystemMessageDialog : public MessageDialog {
 public:
  Answer present(const std::string& caption, const std::string& text, Kind kind) override {
    if (!dialogsCanBeShown()) return answerOnStandardError(caption, text, kind);
    bool question = kind == Kind::YesNo;
    // No owner window: the box is modal to the calling thread's windows (MB_TASKMODAL) and stays
    // above the host's.
    UINT style = (question ? MB_YESNO | MB_ICONQUESTION : MB_OK | MB_ICONINFORMATION) |
                 MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;
    switch (MessageBoxA(nullptr, text.c_str(), caption.c_str(), style)) {
      case IDOK:
        return Answer::Ok;
      case IDYES:
        return Answer::Yes;
      case IDNO:
        return Answer::No;
      default:  // 0: the box could not be made
        return answerOnStandardError(caption, text, kind);
    }
  }
};

}  // namespace

MessageDialog& MessageDialog::system() {
  static SystemMessageDialog dialog;
  return dialog;
}

}  // namespace platform
