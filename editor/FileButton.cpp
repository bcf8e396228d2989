/*
 * A click runs the file dialog inside clickAction and keeps its result as the control's text. An
 * empty path also replaces the old text, but returns false, so mouse() reports nothing.
 */
#include "editor/FileButton.h"

#include "gui/CFrame.h"

FileButton::FileButton(const CRect& size, CControlListener* listener, int32_t tag, bool attached)
    : MultiValueControl(size, listener, tag), FileDialog(attached) {
  button_ = true;
  showsText_ = true;
}

bool FileButton::clickAction(const CPoint& /*point*/) {
  if (isAttached()) attach(getFrame() ? getFrame()->getSystemWindow() : 0);
  const std::string& chosen = run();
  text_ = chosen;
  setDirty();
  return !chosen.empty();
}
