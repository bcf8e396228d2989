/*
 * Keeps a list of entries with their check marks and lets the user pick one from a pop-up. The
 * entry texts and marks are parallel lists that must grow and shrink together, and the control's
 * value follows the current index. A click copies the state into a request, waits for the frame's
 * answer, then selects the entry and tells the listener.
 */
#include "gui/COptionMenu.h"

#include <cmath>

#include "gui/CBitmap.h"
#include "gui/CControlListener.h"
#include "gui/CFrame.h"
#include "gui/Canvas.h"

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                         CBitmap* background, CBitmap* clickBackground, int32_t style)
    : CControl(size, listener, tag, background), style_(style), clickBackground_(clickBackground) {
  if (clickBackground_) clickBackground_->remember();
}

COptionMenu::~COptionMenu() {
  if (clickBackground_) clickBackground_->forget();
}

bool COptionMenu::addEntry(const char* text, int32_t index) {
  if (!text) return false;
  if (index < 0 || index >= getNbEntries()) {
    entries_.emplace_back(text);
    checked_.push_back(false);
  } else {
    // With entry 2 current, inserting at 1 makes it 3, while inserting at 3 leaves it at 2.
    entries_.insert(entries_.begin() + index, text);
    checked_.insert(checked_.begin() + index, false);
    // The current entry stays the same entry.
    if (current_ >= index) ++current_;
  }
  // The first entry added to an empty menu becomes the current one.
  if (current_ < 0) current_ = 0;
  value_ = static_cast<float>(current_);
  setDirty(true);
  return true;
}

void COptionMenu::removeAllEntry() {
  entries_.clear();
  checked_.clear();
  current_ = -1;
  value_ = 0.0f;
  setDirty(true);
}

const char* COptionMenu::getEntry(int32_t index) const {
  if (index < 0 || index >= getNbEntries()) return nullptr;
  return entries_[index].c_str();
}

void COptionMenu::setCurrent(int32_t index) {
  if (entries_.empty()) {
    current_ = -1;
    return;
  }
  // With three entries, 7 selects entry 2 and -5 selects entry 0.
  current_ = index < 0 ? 0 : (index >= getNbEntries() ? getNbEntries() - 1 : index);
  value_ = static_cast<float>(current_);
  setDirty(true);
}

void COptionMenu::setValue(float value) {
  const float index = std::floor(value);
  // Written as a negated range test so that NaN is refused too. The value is floored first: 1.9
  // selects entry 1, and -0.5 becomes -1 and is ignored.
  if (!(index >= 0.0f && index < static_cast<float>(getNbEntries()))) return;
  setCurrent(static_cast<int32_t>(index));
}

bool COptionMenu::checkEntry(int32_t index, bool checked) {
  if (index < 0 || index >= getNbEntries()) return false;
  checked_[index] = checked;
  return true;
}

bool COptionMenu::checkEntryAlone(int32_t index) {
  if (index < 0 || index >= getNbEntries()) return false;
  // Marks the one entry and clears the others in a single pass.
  for (size_t i = 0; i < checked_.size(); ++i) checked_[i] = static_cast<int32_t>(i) == index;
  return true;
}

bool COptionMenu::isCheckEntry(int32_t index) const {
  return index >= 0 && index < getNbEntries() && checked_[index];
}

void COptionMenu::draw(CDrawContext* context) {
  CBitmap* picture = open_ && clickBackground_ ? clickBackground_ : background_;
  if (picture) picture->draw(context, size_);
  if (Canvas* canvas = context ? context->canvas() : nullptr; canvas && current_ >= 0)
    canvas->drawText(entries_[current_], size_, kLeftText, fontId_, fontColour_);
  setDirty(false);
}

PopupMenuRequest COptionMenu::popupRequest() const {
  PopupMenuRequest request;
  request.items = entries_;
  request.checked.resize(entries_.size());
  // An entry's own mark shows whatever the style; kCheckStyle adds a mark on the current entry.
  for (size_t i = 0; i < entries_.size(); ++i)
    request.checked[i] =
        checked_[i] || ((style_ & kCheckStyle) && static_cast<int32_t>(i) == current_);
  request.current = current_;
  request.anchor = frameRect();
  request.fontId = fontId_;
  request.fontColour = fontColour_;
  return request;
}

void COptionMenu::mouse(CDrawContext* context, CPoint& /*where*/, int32_t /*buttons*/) {
  CFrame* frame = getFrame();
  // A click that arrives while the list is showing is ignored, so only one list is open per menu.
  if (!frame || entries_.empty() || open_) return;
  // The pressed picture shows while the list is open.
  open_ = true;
  if (clickBackground_) {
    setDirty(true);
    // Marking dirty alone would wait for the next idle; this paints the pressed picture before the
    // list opens.
    frame->redrawDirtyViews();
  }
  const int32_t choice = frame->showPopup(popupRequest());
  open_ = false;
  if (clickBackground_) setDirty(true);
  // The frame checked the choice against the request's copy; this checks it against the entries as
  // they are now.
  if (choice < 0 || choice >= getNbEntries()) return;
  // Selected before the listener is called, so it reads the new value. Choosing the entry that is
  // already current tells the listener as well.
  setCurrent(choice);
  if (listener_) listener_->valueChanged(context, this);
}
