#pragma once
// The drawing context a view's draw and mouse calls receive: the canvas of the current paint
// (absent during a mouse interaction) with the pen state the views set (font, font, frame and
// fill colours), and the window's current mouse buttons and position.
//
// User-interface thread.

#include <cstdint>
#include <string>

#include "gui/CColor.h"
#include "gui/CPoint.h"
#include "gui/CRect.h"
#include "gui/FontIds.h"

class Canvas;
class CFrame;

class CDrawContext {
 public:
  // canvas may be null (a mouse call outside a paint): drawing then does nothing.
  CDrawContext(CFrame* frame, Canvas* canvas);

  Canvas* canvas() const { return canvas_; }
  CFrame* frame() const { return frame_; }

  // Size and style are accepted for the toolkit's signature; only 0 is used.
  void setFont(int32_t fontId, int32_t size = 0, int32_t style = 0);
  void setFontColor(const CColor& colour) { fontColour_ = colour; }
  void setFrameColor(const CColor& colour) { frameColour_ = colour; }
  void setFillColor(const CColor& colour) { fillColour_ = colour; }
  int32_t getFont() const { return fontId_; }
  const CColor& getFontColor() const { return fontColour_; }

  // The text in the rectangle, aligned (0 left, 1 centre, 2 right); `opaque` fills the
  // rectangle with the fill colour first.
  void drawString(const char* text, const CRect& rect, bool opaque = false,
                  int32_t align = kCenterText);
  int32_t getStringWidth(const char* text);
  void fillRect(const CRect& rect);  // fill colour
  void drawRect(const CRect& rect);  // frame colour
  void moveTo(const CPoint& point) { pen_ = point; }
  void lineTo(const CPoint& point);  // frame colour

  // The buttons and modifiers held now (MouseButtons.h flags), read from the window.
  int32_t getMouseButtons();
  // The pointer now, in the frame's layout coordinates.
  void getMouseLocation(CPoint& point);

 private:
  CFrame* frame_;
  Canvas* canvas_;
  int32_t fontId_ = kFontNormal;
  CColor fontColour_ = kWhiteCColor;
  CColor frameColour_ = kWhiteCColor;
  CColor fillColour_ = kBlackCColor;
  CPoint pen_;
};
