#include "gui/win32/Win32Window.h"

#include <windowsx.h>

#include <algorithm>

#include "gui/CFrame.h"
#include "gui/MouseButtons.h"
#include "gui/WindowPixels.h"
#include "gui/win32/Win32BackBuffer.h"
#include "gui/win32/Win32KeyMap.h"
#include "gui/win32/Win32Module.h"
#include "gui/win32/Win32PopupList.h"

namespace {

constexpr int32_t kAnyButton = kLButton | kMButton | kRButton;
constexpr WPARAM kAnyButtonHeld = MK_LBUTTON | MK_MBUTTON | MK_RBUTTON;

bool isDown(int virtualKey) {
  return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

// Shift and Control as a mouse message carries them; Alt is not in it.
int32_t modifierFlags(WPARAM state) {
  int32_t flags = 0;
  if (state & MK_SHIFT) flags |= kShift;
  if (state & MK_CONTROL) flags |= kControl;
  if (GetKeyState(VK_MENU) < 0) flags |= kAlt;
  return flags;
}

}  // namespace

Win32WindowClassEntry& Win32Window::windowClass() {
  static Win32WindowClassEntry entry{L"OrbexEditorFrame", &Win32Window::procedure};
  return entry;
}

Win32Window::Win32Window(CFrame& frame, void* parent, int32_t width, int32_t height, double scale)
    : frame_(frame), class_(windowClass()), scale_(scale) {
  HWND parentWindow = static_cast<HWND>(parent);
  if (!parentWindow || !IsWindow(parentWindow) || !session_.isRunning() || !class_.isRegistered())
    return;
  deviceWidth_ = deviceLength(width, scale_);
  deviceHeight_ = deviceLength(height, scale_);
  makeBackBuffer();
  if (!backBuffer_->isValid()) return;
  CreateWindowExW(0, windowClass().name, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                  deviceWidth_, deviceHeight_, parentWindow, nullptr, thisModule(), this);
  // window_ is set from the first message on (procedure), and cleared if creation failed late.
  if (!window_) return;
  invalidate(CRect(0, 0, width, height));
}

Win32Window::~Win32Window() {
  if (window_) {
    // Messages from here on find no window object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    if (GetCapture() == window_) ReleaseCapture();
    DestroyWindow(window_);
    window_ = nullptr;
  }
  backBuffer_.reset();
}

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The host destroyed its window (and ours with it) before closing the editor.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->handle(message, wParam, lParam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paintMessage();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the back buffer covers it: no flash of a background
    case WM_LBUTTONDOWN:
      mouseDown(lParam, kLButton, wParam);
      return 0;
    case WM_MBUTTONDOWN:
      mouseDown(lParam, kMButton, wParam);
      return 0;
    case WM_RBUTTONDOWN:
      mouseDown(lParam, kRButton, wParam);
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      mouseUp(wParam);
      return 0;
    case WM_MOUSEMOVE:
      mouseMoved(lParam, wParam);
      return 0;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      if (!frame_.inMouseLoop()) frame_.onMouseExited();
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      wheel(wParam, lParam);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      VstKeyCode key = vstKeyFromWindows(wParam, lParam);
      const bool used = message == WM_KEYDOWN ? frame_.onKeyDown(key) : frame_.onKeyUp(key);
      if (used) return 0;
      break;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;  // a host's dialog manager leaves the arrows and Tab to us
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32Window::makeBackBuffer() {
  backBuffer_ = std::make_unique<Win32BackBuffer>(deviceWidth_, deviceHeight_);
}

void Win32Window::setSize(int32_t width, int32_t height, double scale) {
  if (!isValid()) return;
  scale_ = scale;
  deviceWidth_ = deviceLength(width, scale_);
  deviceHeight_ = deviceLength(height, scale_);
  SetWindowPos(window_, nullptr, 0, 0, deviceWidth_, deviceHeight_,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  makeBackBuffer();
  invalid_.clear();
  invalidate(CRect(0, 0, width, height));
}

void Win32Window::invalidate(const CRect& area) {
  if (!isValid() || area.isEmpty()) return;
  addInvalidArea(invalid_, area);
}

CRect Win32Window::toDevice(const CRect& area) const {
  return layoutToDevice(area, scale_, deviceWidth_, deviceHeight_);
}

CPoint Win32Window::toLayout(int x, int y) const {
  return deviceToLayout(x, y, scale_);
}

std::vector<CRect> Win32Window::paintInvalid() {
  std::vector<CRect> areas;
  areas.swap(invalid_);
  std::vector<CRect> painted;
  for (const CRect& area : areas) {
    const CRect device = toDevice(area);
    if (device.isEmpty()) continue;
    backBuffer_->paint(device, scale_,
                       [this, &area](Canvas& canvas) { frame_.paint(canvas, area); });
    painted.push_back(device);
  }
  return painted;
}

void Win32Window::paintInvalidAndMarkShown() {
  for (const CRect& area : paintInvalid()) {
    const RECT shown{area.left, area.top, area.right, area.bottom};
    InvalidateRect(window_, &shown, FALSE);
  }
}

// The idle path: the areas are painted into the back buffer, and the window is made to show
// them now (UpdateWindow sends WM_PAINT at once).
void Win32Window::flush() {
  if (!isValid() || invalid_.empty()) return;
  paintInvalidAndMarkShown();
  UpdateWindow(window_);
}

void Win32Window::paintMessage() {
  // Areas invalidated since the last idle are painted first and join the update region, so the
  // window never shows them stale (nor leaves them for an idle that finds nothing to do).
  paintInvalidAndMarkShown();
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window_, &paint);
  const RECT& area = paint.rcPaint;
  backBuffer_->put(context, CRect(area.left, area.top, area.right, area.bottom));
  EndPaint(window_, &paint);
}

void Win32Window::processEvents() {
  MSG message;
  // This window's messages only: the host's other windows wait for its own loop.
  while (isValid() && PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // the host's loop must still see it
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32Window::mouseDown(LPARAM where, int32_t button, WPARAM state) {
  // Inside a view's mouse loop the view reads the buttons itself.
  if (frame_.inMouseLoop()) return;
  SetFocus(window_);  // the wheel and the keys come here from now on
  SetCapture(window_);
  frame_.onMouseDown(toLayout(GET_X_LPARAM(where), GET_Y_LPARAM(where)),
                     button | modifierFlags(state));
  // A loop may have seen the buttons go up and swallowed their release.
  if (isValid() && !(mouseButtons() & kAnyButton) && GetCapture() == window_) ReleaseCapture();
}

void Win32Window::mouseUp(WPARAM state) {
  if (!(state & kAnyButtonHeld) && GetCapture() == window_) ReleaseCapture();
}

void Win32Window::mouseMoved(LPARAM where, WPARAM state) {
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
  if (!frame_.inMouseLoop() && !(state & kAnyButtonHeld))
    frame_.onMouseMoved(toLayout(GET_X_LPARAM(where), GET_Y_LPARAM(where)));
}

void Win32Window::wheel(WPARAM wParam, LPARAM lParam) {
  if (frame_.inMouseLoop()) return;
  // Up and right are positive, as on the other systems; one notch is one step.
  const float distance = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
  POINT where{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
  ScreenToClient(window_, &where);
  frame_.onWheel(toLayout(where.x, where.y), distance);
}

// GetAsyncKeyState reads the physical buttons: with swapped buttons the right one is the left.
int32_t Win32Window::mouseButtons() {
  if (!isValid()) return 0;
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  int32_t flags = 0;
  if (isDown(swapped ? VK_RBUTTON : VK_LBUTTON)) flags |= kLButton;
  if (isDown(VK_MBUTTON)) flags |= kMButton;
  if (isDown(swapped ? VK_LBUTTON : VK_RBUTTON)) flags |= kRButton;
  if (isDown(VK_SHIFT)) flags |= kShift;
  if (isDown(VK_CONTROL)) flags |= kControl;
  if (isDown(VK_MENU)) flags |= kAlt;
  return flags;
}

CPoint Win32Window::mousePosition() {
  POINT where{};
  if (!isValid() || !GetCursorPos(&where)) return CPoint();
  ScreenToClient(window_, &where);
  return toLayout(where.x, where.y);
}

void Win32Window::waitMilliseconds(uint32_t milliseconds) {
  Sleep(milliseconds);
}

uint32_t Win32Window::doubleClickMilliseconds() const {
  return std::max<uint32_t>(GetDoubleClickTime(), kMinimumDoubleClickMilliseconds);
}

int32_t Win32Window::showPopup(const PopupMenuRequest& request) {
  if (!isValid() || request.items.empty()) return -1;
  const CRect anchor = toDevice(request.anchor);
  POINT topLeft{anchor.left, anchor.top};
  ClientToScreen(window_, &topLeft);
  const RECT onScreen{topLeft.x, topLeft.y, topLeft.x + anchor.width(),
                      topLeft.y + anchor.height()};
  Win32PopupList list(window_, request, onScreen, scale_);
  return list.run();
}
