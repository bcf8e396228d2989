#pragma once
// A menu control: it shows its current entry over its background picture, and a click opens
// the pop-up list of all entries (PlatformWindow::showPopup). Choosing an entry makes it current
// and tells the listener; the control's value is then the entry index.
//
// User-interface thread.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/CControl.h"
#include "gui/PopupMenuRequest.h"

class COptionMenu : public CControl {
 public:
  static constexpr int32_t kCheckStyle = 1024;  // the list checks the entries marked checked

  COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
              CBitmap* background = nullptr, CBitmap* clickBackground = nullptr, int32_t style = 0);

  // At `index` (-1 or past the end: appended). False for a null text.
  bool addEntry(const char* text, int32_t index = -1);
  void removeAllEntry();
  int32_t getNbEntries() const { return static_cast<int32_t>(entries_.size()); }
  const char* getEntry(int32_t index) const;  // null outside the entries

  // The current entry (clamped to the entries; -1 when empty). Its index is also the value.
  void setCurrent(int32_t index);
  // A value is an entry index: it selects that entry (values outside the entries are ignored).
  void setValue(float value) override;
  int32_t getCurrent() const { return current_; }
  bool checkEntry(int32_t index, bool checked);
  bool checkEntryAlone(int32_t index);
  bool isCheckEntry(int32_t index) const;

  void setFont(int32_t fontId) { fontId_ = fontId; }
  int32_t getFont() const { return fontId_; }
  void setFontColor(const CColor& colour) { fontColour_ = colour; }
  const CColor& getFontColor() const { return fontColour_; }
  int32_t getStyle() const { return style_; }

  // Background picture, then the current entry's text left aligned inside it.
  void draw(CDrawContext* context) override;
  // Opens the list; a choice sets the current entry and tells the listener.
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;

 protected:
  ~COptionMenu() override;

  // The request the list is opened with.
  PopupMenuRequest popupRequest() const;

 private:
  std::vector<std::string> entries_;
  std::vector<bool> checked_;
  int32_t current_ = -1;
  int32_t style_;
  int32_t fontId_ = 3;
  CColor fontColour_{255, 255, 255, 255};
  CBitmap* clickBackground_ = nullptr;
  bool open_ = false;  // the pop-up list is showing
};
