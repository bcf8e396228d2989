#pragma once
// A grid of cells choosing one of columns x rows values: the bitmap's upper half shows every
// cell off, its lower half every cell on; the selected cell is copied from the lower half.
// Cell index / (cells - 1) is the value. The selection follows the pointer while held.
//
// User-interface thread.

#include <cstdint>

#include "editor/MultiValueControl.h"

class GridSelector : public MultiValueControl {
 public:
  GridSelector(const CRect& size, CControlListener* listener, int32_t tag, int32_t columns,
               int32_t rows, bool rowMajor, CBitmap* bitmap, bool hideSelection);

  float valueFromPoint(const CPoint& point) override;
  void draw(CDrawContext* context) override;

  // The cell a value lights, and that cell's rectangle (parent coordinates).
  int32_t selectedCell(float value) const;
  CRect cellRect(int32_t cell) const;

 private:
  CBitmap* bitmap_;
  int32_t columns_;
  int32_t rows_;
  bool rowMajor_;
  bool hideSelection_;
  int32_t cellWidth_;
  int32_t cellHeight_;
};
