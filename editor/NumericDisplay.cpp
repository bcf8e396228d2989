/*
 * Shows a parameter's value as text and turns a vertical drag into a new value. A semitone range
 * of 0 selects the plain number form, any other the semitone form, for both the text and the drag
 * scale. Drag results may pass 0 or 1; the base's drag loop clamps them.
 */
#include "editor/NumericDisplay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

NumericDisplay::NumericDisplay(const CRect& size, CControlListener* listener, int32_t tag,
                               CBitmap* pageBackground, const ParamInfo& info)
    : MultiValueControl(size, listener, tag), pageBackground_(pageBackground), info_(info) {
  type_ = kNumericDisplayView;
}

void NumericDisplay::setSemitoneRange(int32_t semitones) {
  if (semitones == semitoneRange_) return;
  semitoneRange_ = semitones;
  setDirty();
}

std::string NumericDisplay::displayText(float value) const {
  char text[64];
  if (semitoneRange_ != 0) {
    // Range 12 at value 0.75 gives 600 cents, "6:00". The minus sign is printed separately because
    // -50 / 100 is 0 and would lose it; the result is "-0:50".
    const long cents = std::lround(semitoneRange_ * (200.0 * value - 100.0));
    if (cents >= 0)
      std::snprintf(text, sizeof text, "%1ld:%02ld", cents / 100, cents % 100);
    else
      std::snprintf(text, sizeof text, "-%1ld:%02ld", -cents / 100, -cents % 100);
    return text;
  }
  const int decimals = info_.decimals < 0 ? 0 : (info_.decimals > 9 ? 9 : info_.decimals);
  // The limits are scaled by the decimals: 0 to 1000 with one decimal shows "50.0" at value 0.5.
  const double number =
      (info_.min + static_cast<double>(value) * (info_.max - info_.min)) / std::pow(10.0, decimals);
  std::snprintf(text, sizeof text, "%0.*f", decimals, number);
  return text;
}

void NumericDisplay::draw(CDrawContext* context) {
  // The display's own position is the source offset, so the matching patch of the page picture
  // covers the old text.
  if (pageBackground_) pageBackground_->draw(context, size_, size_.topLeft());
  context->setFontColor(fontColour_);
  context->setFont(fontId_);
  context->drawString(displayText(entry(0).value).c_str(), size_, false, alignment_);
  MultiValueControl::draw(context);
}

// The slope doubles at each band, from 1 to 16, and the bands meet without a jump: 30 pixels give
// 30 cents, 60 give 90, 90 give 210, 120 give 450.
int32_t NumericDisplay::acceleratedCents(int32_t distance) {
  const int32_t a = std::abs(distance);
  if (a <= 30) return a;
  if (a <= 60) return 2 * a - 30;
  if (a <= 90) return 4 * a - 150;
  if (a <= 120) return 8 * a - 510;
  return 16 * a - 1470;
}

float NumericDisplay::valueFromPoint(const CPoint& point) {
  const int32_t middle = size_.top + size_.height() / 2;
  if (semitoneRange_ == 0) return startValue_ + (middle - point.y) / kPixelsForRange;
  const int32_t distance = point.y - middle;
  // Screen y grows downward, so a pointer above the middle raises the value. With range 12, 40
  // pixels above is 50 cents of 2400, about 0.021.
  const int32_t cents = distance < 0 ? acceleratedCents(distance) : -acceleratedCents(distance);
  return startValue_ + static_cast<float>(cents) / (semitoneRange_ * 200.0f);
}
