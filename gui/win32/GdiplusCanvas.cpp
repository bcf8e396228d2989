#include "gui/win32/GdiplusCanvas.h"

#include <algorithm>
#include <cmath>

#include "gui/DisplayText.h"
#include "gui/FontIds.h"

namespace {

// Arial first; where it is missing (Wine without the Microsoft fonts) a metric-compatible one,
// then any sans serif of the system.
constexpr const wchar_t* kFontFamilies[] = {L"Arial", L"Liberation Sans", L"DejaVu Sans", L"Tahoma",
                                            L"Microsoft Sans Serif"};

Gdiplus::Color toColour(const CColor& colour) {
  return Gdiplus::Color(colour.alpha, colour.red, colour.green, colour.blue);
}

// GDI+ takes UTF-16; the canvas's texts are bytes (UTF-8, or Latin-1 from program files).
std::wstring toWide(const std::string& text) {
  const std::string utf8 = displayableUtf8(text);
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  return wide;
}

// Widths are measured at this size and scaled: GDI+ (Wine's especially) rounds the advances of
// small sizes to whole pixels, so a text's layout width would change with the zoom.
constexpr double kMeasuringPixels = 120.0;

}  // namespace

GdiplusCanvas::GdiplusCanvas(Gdiplus::Graphics& graphics, double scale)
    : graphics_(graphics), scale_(scale > 0.0 && std::isfinite(scale) ? scale : 1.0) {
  initial_ = graphics_.Save();
  graphics_.ResetTransform();
  graphics_.SetPageUnit(Gdiplus::UnitPixel);
  // Pixel centres at half pixels, as cairo has them.
  graphics_.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  graphics_.SetSmoothingMode(Gdiplus::SmoothingModeNone);
  graphics_.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  graphics_.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
}

GdiplusCanvas::~GdiplusCanvas() {
  while (!saved_.empty()) restore();
  graphics_.Restore(initial_);
}

void GdiplusCanvas::save() {
  saved_.push_back(Saved{origin_, graphics_.Save()});
}

void GdiplusCanvas::restore() {
  if (saved_.empty()) return;
  graphics_.Restore(saved_.back().state);
  origin_ = saved_.back().origin;
  saved_.pop_back();
}

void GdiplusCanvas::translate(int32_t dx, int32_t dy) {
  origin_.offset(dx, dy);
}

Gdiplus::Rect GdiplusCanvas::toDevice(const CRect& rect) const {
  auto device = [this](int32_t layout) { return static_cast<INT>(std::lround(layout * scale_)); };
  const INT left = device(origin_.x + rect.left);
  const INT top = device(origin_.y + rect.top);
  return Gdiplus::Rect(left, top, device(origin_.x + rect.right) - left,
                       device(origin_.y + rect.bottom) - top);
}

void GdiplusCanvas::clipToUnion(const std::vector<CRect>& rects) {
  Gdiplus::Region region;
  region.MakeEmpty();
  // No rectangle at all clips everything away.
  for (const CRect& rect : rects)
    if (!rect.isEmpty()) region.Union(toDevice(rect));
  graphics_.SetClip(&region, Gdiplus::CombineModeIntersect);
}

void GdiplusCanvas::fillRect(const CRect& rect, const CColor& colour) {
  if (rect.isEmpty()) return;
  Gdiplus::SolidBrush brush(toColour(colour));
  graphics_.FillRectangle(&brush, toDevice(rect));
}

void GdiplusCanvas::slantedLine(const CPoint& a, const CPoint& b, const CColor& colour) {
  auto centre = [this](int32_t layout) {
    return static_cast<Gdiplus::REAL>((layout + 0.5) * scale_);
  };
  Gdiplus::Pen pen(toColour(colour), static_cast<Gdiplus::REAL>(scale_));
  pen.SetStartCap(Gdiplus::LineCapRound);
  pen.SetEndCap(Gdiplus::LineCapRound);
  graphics_.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  graphics_.DrawLine(&pen, centre(origin_.x + a.x), centre(origin_.y + a.y),
                     centre(origin_.x + b.x), centre(origin_.y + b.y));
  graphics_.SetSmoothingMode(Gdiplus::SmoothingModeNone);
}

void GdiplusCanvas::drawImagePart(const ImagePart& part, bool transparent) {
  // GDI+ reads the pixels only; nothing draws into this bitmap.
  const INT width = part.width;
  const INT height = part.height;
  Gdiplus::Bitmap bitmap(width, height, part.stride,
                         transparent ? PixelFormat32bppPARGB : PixelFormat32bppRGB,
                         const_cast<BYTE*>(part.pixels));
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return;
  const Gdiplus::Rect d = toDevice(part.target);
  const bool exact = d.Width == width && d.Height == height;
  graphics_.SetInterpolationMode(exact ? Gdiplus::InterpolationModeNearestNeighbor
                                       : Gdiplus::InterpolationModeHighQualityBilinear);
  // The edge pixels repeat outward, so a scaled part's border is not blended with nothing.
  Gdiplus::ImageAttributes attributes;
  attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  graphics_.DrawImage(&bitmap, d, 0, 0, width, height, Gdiplus::UnitPixel, &attributes);
}

Gdiplus::Font* GdiplusCanvas::font(int32_t fontId) {
  std::unique_ptr<Gdiplus::Font>& slot = fontId == kFontSmall ? smallFont_ : normalFont_;
  if (slot) return slot.get();
  // GDI+'s generic families are cached across sessions by its headers: named ones only.
  for (const wchar_t* name : kFontFamilies) {
    if (family_) break;
    family_ = std::make_unique<Gdiplus::FontFamily>(name);
    if (!family_->IsAvailable()) family_.reset();
  }
  if (!family_) return nullptr;
  slot = std::make_unique<Gdiplus::Font>(
      family_.get(), static_cast<Gdiplus::REAL>(fontPixelHeight(fontId) * scale_),
      Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  if (!slot->IsAvailable()) slot.reset();
  return slot.get();
}

float GdiplusCanvas::deviceWidth(const std::wstring& text, int32_t fontId) {
  if (!format_) {
    // Typographic measuring: the advance of the glyphs, without GDI+'s extra margins.
    format_.reset(Gdiplus::StringFormat::GenericTypographic()->Clone());
    format_->SetFormatFlags(format_->GetFormatFlags() |
                            Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                            Gdiplus::StringFormatFlagsNoWrap);
  }
  if (!measuringFont_) {
    measuringFont_ =
        std::make_unique<Gdiplus::Font>(family_.get(), static_cast<Gdiplus::REAL>(kMeasuringPixels),
                                        Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  }
  Gdiplus::RectF bounds;
  graphics_.MeasureString(text.c_str(), static_cast<INT>(text.size()), measuringFont_.get(),
                          Gdiplus::PointF(0, 0), format_.get(), &bounds);
  return static_cast<float>(bounds.Width * fontPixelHeight(fontId) * scale_ / kMeasuringPixels);
}

void GdiplusCanvas::drawText(const std::string& rawText, const CRect& rect, int32_t align,
                             int32_t fontId, const CColor& colour) {
  if (rawText.empty() || rect.isEmpty()) return;
  Gdiplus::Font* chosen = font(fontId);
  if (!chosen) return;  // no sans serif font on the system: no text
  const std::wstring text = toWide(rawText);
  const Gdiplus::Rect d = toDevice(rect);
  const float width = deviceWidth(text, fontId);
  double x = d.X;
  if (align == kCenterText)
    x = (2.0 * d.X + d.Width - width) / 2.0;
  else if (align == kRightText)
    x = d.X + d.Width - width;
  // The line's ascent and descent centred in the rectangle, the baseline on a whole pixel.
  const int style = Gdiplus::FontStyleRegular;
  const double perDesignUnit = chosen->GetSize() / family_->GetEmHeight(style);
  const double ascent = family_->GetCellAscent(style) * perDesignUnit;
  const double descent = family_->GetCellDescent(style) * perDesignUnit;
  const double baseline = d.Y + (d.Height - (ascent + descent)) / 2.0 + ascent;

  const Gdiplus::GraphicsState state = graphics_.Save();
  graphics_.SetClip(d, Gdiplus::CombineModeIntersect);
  Gdiplus::SolidBrush brush(toColour(colour));
  graphics_.DrawString(text.c_str(), static_cast<INT>(text.size()), chosen,
                       Gdiplus::PointF(static_cast<Gdiplus::REAL>(std::round(x)),
                                       static_cast<Gdiplus::REAL>(std::round(baseline) - ascent)),
                       format_.get(), &brush);
  graphics_.Restore(state);
}

int32_t GdiplusCanvas::textWidth(const std::string& rawText, int32_t fontId) {
  Gdiplus::Font* chosen = font(fontId);
  if (rawText.empty() || !chosen) return 0;
  return static_cast<int32_t>(std::ceil(deviceWidth(toWide(rawText), fontId) / scale_));
}
