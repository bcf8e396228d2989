#pragma once
// The bitmaps an editor loaded, kept for release when the editor goes: at most 128.
//
// User-interface thread.

#include <array>
#include <cstdint>

class CBitmap;

class BitmapList {
 public:
  static constexpr int32_t kCapacity = 128;

  BitmapList() = default;
  BitmapList(const BitmapList&) = delete;
  BitmapList& operator=(const BitmapList&) = delete;
  ~BitmapList();  // forgets every recorded bitmap

  // Records a loaded bitmap (height above 0) while there is room; false when not recorded.
  bool record(CBitmap* bitmap);
  int32_t count() const { return count_; }

 private:
  std::array<CBitmap*, kCapacity> bitmaps_{};
  int32_t count_ = 0;
};
