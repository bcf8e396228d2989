#pragma once
// The bank (preset folder) or program (preset file) menu: its entries are the names of a
// PresetFileList, refilled on every refresh of its tag. An empty list shows "- - -"; a current
// index past the list's end leaves the menu empty; a name the list does not give shows
// "unknown". Choosing an entry makes the editor send (entry index) / 127.
//
// User-interface thread.

#include <cstdint>

#include "gui/COptionMenu.h"

class PresetFileList;

class PresetMenu : public COptionMenu {
 public:
  static constexpr const char* kEmptyListText = "- - -";
  static constexpr const char* kUnknownName = "unknown";

  PresetMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
             const PresetFileList* list);

  // Refills the entries from the list, with `current` (the parameter's value) made current
  // and checked alone.
  void refill(int32_t current);

 private:
  const PresetFileList* list_;
};
