#pragma once
// An invisible click area that shows the open or save dialog (FileDialog) and reports the
// chosen path to the editor, which hands it to the plug-in as the text of its tag. No edit
// bracket; a cancelled dialog reports nothing. The page picture shows the button.
//
// User-interface thread.

#include <cstdint>

#include "editor/MultiValueControl.h"
#include "settings/FileDialog.h"

class FileButton : public MultiValueControl, public FileDialog {
 public:
  // attached: a plug-in is there to own the dialog (without one a click shows nothing).
  FileButton(const CRect& size, CControlListener* listener, int32_t tag, bool attached);

  bool clickAction(const CPoint& point) override;
};
