/*
 * Shows a list of choices in a window of its own and blocks in run() until one is taken or the
 * list is dismissed. The constructor measures, places and paints the list, then creates the window
 * still hidden; run() shows it, captures the mouse and pumps messages. Keys are taken straight
 * from that loop, while mouse, paint and timer messages reach handle() through the window
 * procedure. Both feed choice_, whose closing ends the loop; a dismissal gives -1.
 */
#include "gui/win32/Win32PopupList.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "gui/PopupPlacement.h"
#include "gui/win32/GdiplusCanvas.h"
#include "gui/win32/Win32BackBuffer.h"
#include "gui/win32/Win32Module.h"

namespace {

// How often the loop looks whether another window came to the front or the owner went away.
constexpr UINT kWatchMilliseconds = 100;
constexpr UINT_PTR kWatchTimer = 1;

// Rounds to the nearest pixel, halves away from zero: 15 at scale 1.5 is 22.5 and becomes 23.
int32_t toDevice(int32_t layout, double scale) {
  return static_cast<int32_t>(std::lround(layout * scale));
}

// Text can be measured only through a Graphics, and no window exists yet, so a one-pixel bitmap
// supplies one.
PopupListView measuredView(const PopupMenuRequest& request, double scale, int32_t anchorWidth) {
  Gdiplus::Bitmap scratch(1, 1, PixelFormat32bppPARGB);
  Gdiplus::Graphics graphics(&scratch);
  GdiplusCanvas canvas(graphics, scale);
  return PopupListView(request, canvas, anchorWidth);
}

}  // namespace

// The static entry is built on the first call and shared by the lists opened after it.
Win32WindowClassEntry& Win32PopupList::windowClass() {
  static Win32WindowClassEntry entry{L"OrbexEditorPopupList", &Win32PopupList::procedure};
  return entry;
}

// The anchor is in device pixels and the view works in layout units: 150 pixels at scale 1.5 make
// a width of 100. choice_ reads view_, so view_ must be declared before it.
Win32PopupList::Win32PopupList(HWND owner, const PopupMenuRequest& request, const RECT& anchor,
                               double scale)
    : owner_(owner),
      scale_(scale),
      view_(
          measuredView(request, scale, static_cast<int32_t>((anchor.right - anchor.left) / scale))),
      class_(windowClass()),
      choice_(request.current, view_.itemCount()) {
  if (!class_.isRegistered()) return;
  // placePopup works from the top left of the menu's monitor.
  MONITORINFO monitor{};
  // GetMonitorInfoW fails unless the size is filled in.
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromRect(&anchor, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& screen = monitor.rcWork;
  // With a work area starting at x = 1920, an anchor at 2000 is passed as 80; adding screen.left
  // to placed.x below turns it back into a screen position.
  const PopupGeometry placed = placePopup(view_.itemCount(), toDevice(view_.itemHeight(), scale),
                                          toDevice(view_.columnWidth(), scale),
                                          {anchor.left - screen.left, anchor.top - screen.top,
                                           anchor.right - screen.left, anchor.bottom - screen.top},
                                          screen.right - screen.left, screen.bottom - screen.top);
  view_.setRows(placed.rows);

  picture_ = std::make_unique<Win32BackBuffer>(placed.width, placed.height);
  if (!picture_->isValid()) return;
  // Painted before the window exists, so the first WM_PAINT has a finished picture to copy.
  repaint();
  // The result is not stored because procedure() sets window_ during WM_NCCREATE, from the pointer
  // passed last here.
  CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, windowClass().name, L"",
                  WS_POPUP, screen.left + placed.x, screen.top + placed.y,
                  std::max(placed.width, 1), std::max(placed.height, 1),
                  GetAncestor(owner_, GA_ROOT), nullptr, thisModule(), this);
}

Win32PopupList::~Win32PopupList() {
  if (window_) {
    // Cleared first, so the messages sent by ReleaseCapture and DestroyWindow go to DefWindowProcW
    // and not into an object being destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    if (GetCapture() == window_) ReleaseCapture();
    KillTimer(window_, kWatchTimer);
    DestroyWindow(window_);
  }
  picture_.reset();
}

LRESULT CALLBACK Win32PopupList::procedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<Win32PopupList*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<Win32PopupList*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // The window can be destroyed from outside, for instance along with its owner. Clearing window_
  // and closing the choice ends run() and keeps the destructor from using a dead handle.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->choice_.close(-1);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->handle(message, wParam, lParam);
}

int32_t Win32PopupList::run() {
  if (!window_) return -1;
  // Noted before the list is shown, as the timer compares against it to notice a switch to another
  // window.
  foreground_ = GetForegroundWindow();
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  UpdateWindow(window_);
  // The capture brings every click here, inside the list or not.
  SetCapture(window_);
  // GetMessageW blocks while the queue is empty; the timer wakes it.
  SetTimer(window_, kWatchTimer, kWatchMilliseconds, nullptr);
  MSG message;
  while (choice_.isOpen() && window_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // 0 is WM_QUIT, which is posted again because this inner loop has consumed it; -1 is an error.
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // for the host's loop
      choice_.close(-1);
      break;
    }
    // The keys of the thread belong to the list while it is open, as they do to a menu.
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
      key(message.wParam);
      continue;
    }
    if (message.message == WM_KEYUP || message.message == WM_SYSKEYUP ||
        message.message == WM_CHAR || message.message == WM_SYSCHAR)
      continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return choice_.isOpen() ? -1 : choice_.choice();
}

LRESULT Win32PopupList::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC context = BeginPaint(window_, &paint);
      const RECT& area = paint.rcPaint;
      picture_->put(context, CRect(area.left, area.top, area.right, area.bottom));
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased, which avoids a flash before the picture is copied.
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the editor's window keeps the focus
    case WM_MOUSEMOVE:
      if (choice_.pointerMoved(itemAt(lParam), wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)))
        showHighlight();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      choice_.pressed(itemAt(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      choice_.released(itemAt(lParam));
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      return 0;  // the wheel neither chooses nor closes
    case WM_CAPTURECHANGED:
      // lParam is the window gaining the capture; without the capture, clicks outside would no
      // longer reach the list.
      if (reinterpret_cast<HWND>(lParam) != window_) choice_.close(-1);
      return 0;
    case WM_CANCELMODE:
      choice_.close(-1);
      return 0;
    case WM_TIMER:
      if (!IsWindow(owner_) || GetForegroundWindow() != foreground_) choice_.close(-1);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32PopupList::key(WPARAM virtualKey) {
  using Key = PopupListChoice::Key;
  bool moved = false;
  if (virtualKey == VK_ESCAPE) moved = choice_.key(Key::Escape);
  if (virtualKey == VK_RETURN) moved = choice_.key(Key::Return);
  if (virtualKey == VK_DOWN) moved = choice_.key(Key::Down);
  if (virtualKey == VK_UP) moved = choice_.key(Key::Up);
  if (moved) showHighlight();
}

void Win32PopupList::showHighlight() {
  repaint();
  if (window_) {
    InvalidateRect(window_, nullptr, FALSE);
    // Paints at once instead of waiting for the queue to run empty, so the highlight keeps up with
    // the pointer.
    UpdateWindow(window_);
  }
}

void Win32PopupList::repaint() {
  picture_->paint(CRect(0, 0, picture_->width(), picture_->height()), scale_,
                  [this](Canvas& canvas) { view_.paint(canvas, choice_.highlighted()); });
}

int32_t Win32PopupList::itemAt(LPARAM where) const {
  const int x = GET_X_LPARAM(where);
  const int y = GET_Y_LPARAM(where);
  // Captured mouse positions can lie outside the window. Negative ones must be caught before the
  // division, because the cast truncates toward zero: -1 at scale 1.5 would become 0 and hit an
  // item.
  if (x < 0 || y < 0 || x >= picture_->width() || y >= picture_->height()) return -1;
  return view_.itemAt(static_cast<int32_t>(x / scale_), static_cast<int32_t>(y / scale_));
}
