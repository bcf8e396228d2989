#pragma once
// How the option menu's pop-up list chooses, the same on every system: the pointer highlights
// the item under it; a press chooses the item under it, or closes without a choice outside the
// items; a release chooses only when the opening press was dragged into the list; Escape closes,
// Return chooses the highlighted item, Up and Down move the highlight. The first close decides.
//
// User-interface thread.

#include <cstdint>

class PopupListChoice {
 public:
  enum class Key { Escape, Return, Up, Down };

  PopupListChoice(int32_t highlighted, int32_t itemCount)
      : highlighted_(highlighted), itemCount_(itemCount) {}

  // item: the one under the pointer, -1 outside the items. The moves and keys return true when
  // the highlight changed (the list repaints).
  bool pointerMoved(int32_t item, bool buttonHeld);
  void pressed(int32_t item) { close(item); }
  void released(int32_t item);
  bool key(Key key);
  void close(int32_t choice);

  bool isOpen() const { return open_; }
  int32_t highlighted() const { return highlighted_; }
  int32_t choice() const { return choice_; }  // -1: closed without a choice

 private:
  bool highlight(int32_t item);

  int32_t highlighted_;
  int32_t itemCount_;
  bool draggedIn_ = false;  // the opening press is still held and has moved over an item
  bool open_ = true;
  int32_t choice_ = -1;
};
