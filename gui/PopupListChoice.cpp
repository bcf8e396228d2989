#include "gui/PopupListChoice.h"

#include <algorithm>

bool PopupListChoice::pointerMoved(int32_t item, bool buttonHeld) {
  if (item < 0) return false;
  if (buttonHeld) draggedIn_ = true;
  return highlight(item);
}

void PopupListChoice::released(int32_t item) {
  // The release of the click that opened the list lands outside it unless the user dragged into
  // the list: only then does it choose.
  if (draggedIn_ && item >= 0) close(item);
  draggedIn_ = false;
}

bool PopupListChoice::key(Key key) {
  switch (key) {
    case Key::Escape:
      close(-1);
      return false;
    case Key::Return:
      close(highlighted_);
      return false;
    case Key::Down:
      return highlight(std::min(highlighted_ + 1, itemCount_ - 1));
    case Key::Up:
      return highlight(std::max(highlighted_ - 1, 0));
  }
  return false;
}

void PopupListChoice::close(int32_t choice) {
  if (!open_) return;
  open_ = false;
  choice_ = choice;
}

bool PopupListChoice::highlight(int32_t item) {
  if (item == highlighted_) return false;
  highlighted_ = item;
  return true;
}
