/*
 * Holds bitmap pointers in a fixed array and calls forget once per recorded entry on destruction.
 */
#include "editor/BitmapList.h"

#include "gui/CBitmap.h"

BitmapList::~BitmapList() {
  for (int32_t k = 0; k < count_; ++k) bitmaps_[k]->forget();
}

bool BitmapList::record(CBitmap* bitmap) {
  if (!bitmap || bitmap->getHeight() == 0 || count_ >= kCapacity) return false;
  bitmaps_[count_++] = bitmap;
  return true;
}
