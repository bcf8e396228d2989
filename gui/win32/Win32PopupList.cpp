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

int32_t toDevice(int32_t layout, double scale) {
  return static_cast<int32_t>(std::lround(layout * scale));
}

PopupListView measuredView(const PopupMenuRequest& request, double scale, int32_t anchorWidth) {
  Gdiplus::Bitmap scratch(1, 1, PixelFormat32bppPARGB);
  Gdiplus::Graphics graphics(&scratch);
  GdiplusCanvas canvas(graphics, scale);
  return PopupListView(request, canvas, anchorWidth);
}

}  // namespace

Win32WindowClassSpec& Win32PopupList::windowClass() {
  static Win32WindowClassSpec spec{L"OrbexEditorPopupList", &Win32PopupList::procedure};
  return spec;
}

Win32PopupList::Win32PopupList(HWND owner, const PopupMenuRequest& request, const RECT& anchor,
                               double scale)
    : owner_(owner),
      scale_(scale),
      view_(
          measuredView(request, scale, static_cast<int32_t>((anchor.right - anchor.left) / scale))),
      class_(windowClass()),
      highlighted_(request.current) {
  if (!class_.isRegistered()) return;
  // placePopup works from the top left of the menu's monitor.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromRect(&anchor, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& screen = monitor.rcWork;
  const PopupGeometry placed = placePopup(view_.itemCount(), toDevice(view_.itemHeight(), scale),
                                          toDevice(view_.columnWidth(), scale),
                                          {anchor.left - screen.left, anchor.top - screen.top,
                                           anchor.right - screen.left, anchor.bottom - screen.top},
                                          screen.right - screen.left, screen.bottom - screen.top);
  view_.setRows(placed.rows);

  picture_ = std::make_unique<Win32BackBuffer>(placed.width, placed.height);
  if (!picture_->isValid()) return;
  repaint();
  CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, windowClass().name, L"",
                  WS_POPUP, screen.left + placed.x, screen.top + placed.y,
                  std::max(placed.width, 1), std::max(placed.height, 1),
                  GetAncestor(owner_, GA_ROOT), nullptr, thisModule(), this);
}

Win32PopupList::~Win32PopupList() {
  if (window_) {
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
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->close(-1);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->handle(message, wParam, lParam);
}

int32_t Win32PopupList::run() {
  if (!window_) return -1;
  foreground_ = GetForegroundWindow();
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  UpdateWindow(window_);
  // The capture brings every click here, inside the list or not.
  SetCapture(window_);
  SetTimer(window_, kWatchTimer, kWatchMilliseconds, nullptr);
  MSG message;
  while (open_ && window_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // for the host's loop
      close(-1);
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
  return open_ ? -1 : choice_;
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
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the editor's window keeps the focus
    case WM_MOUSEMOVE: {
      const int32_t item = itemAt(lParam);
      if (item >= 0) {
        highlight(item);
        if (wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) draggedIn_ = true;
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      close(itemAt(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
      // The release of the click that opened the list lands outside it unless the user
      // dragged into the list: only then does it choose.
      const int32_t item = itemAt(lParam);
      if (draggedIn_ && item >= 0) close(item);
      draggedIn_ = false;
      return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      return 0;  // the wheel neither chooses nor closes
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != window_) close(-1);
      return 0;
    case WM_CANCELMODE:
      close(-1);
      return 0;
    case WM_TIMER:
      if (!IsWindow(owner_) || GetForegroundWindow() != foreground_) close(-1);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32PopupList::key(WPARAM virtualKey) {
  if (virtualKey == VK_ESCAPE) close(-1);
  if (virtualKey == VK_RETURN) close(highlighted_);
  if (virtualKey == VK_DOWN) highlight(std::min(highlighted_ + 1, view_.itemCount() - 1));
  if (virtualKey == VK_UP) highlight(std::max(highlighted_ - 1, 0));
}

void Win32PopupList::close(int32_t choice) {
  if (!open_) return;
  open_ = false;
  choice_ = choice;
}

void Win32PopupList::highlight(int32_t item) {
  if (item == highlighted_) return;
  highlighted_ = item;
  repaint();
  if (window_) {
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
  }
}

void Win32PopupList::repaint() {
  picture_->paint(CRect(0, 0, picture_->width(), picture_->height()), scale_,
                  [this](Canvas& canvas) { view_.paint(canvas, highlighted_); });
}

int32_t Win32PopupList::itemAt(LPARAM where) const {
  const int x = GET_X_LPARAM(where);
  const int y = GET_Y_LPARAM(where);
  if (x < 0 || y < 0 || x >= picture_->width() || y >= picture_->height()) return -1;
  return view_.itemAt(static_cast<int32_t>(x / scale_), static_cast<int32_t>(y / scale_));
}
