#pragma once
// The frame's window on Windows: a child of the host's HWND. Drawing goes through a back buffer
// (Win32BackBuffer): invalidated rectangles are painted there through GdiplusCanvas in the idle
// path, and the window shows them in its WM_PAINT, which only copies from the back buffer (an
// area not yet painted is painted there first). The host's message loop brings the messages;
// inside a view's mouse loop processEvents pumps this window's own. A press captures the mouse
// until its buttons are up, so a drag that leaves the window still ends here. The buttons are
// read from the system (GetAsyncKeyState), so a mouse loop ends even when the release message
// was never seen. The destructor releases every GDI and GDI+ resource it made.
//
// User-interface thread.

#include <memory>
#include <vector>

#include "gui/PlatformWindow.h"
#include "gui/win32/GdiplusSession.h"
#include "gui/win32/Win32Headers.h"
#include "gui/win32/Win32WindowClass.h"

class CFrame;
class Win32BackBuffer;

class Win32Window : public PlatformWindow {
 public:
  // parent: the host's HWND. Without a valid parent (or GDI+) the window is invalid and every
  // call does nothing.
  Win32Window(CFrame& frame, void* parent, int32_t width, int32_t height, double scale);
  ~Win32Window() override;

  bool isValid() const override { return window_ != nullptr; }
  uintptr_t systemWindow() const override { return reinterpret_cast<uintptr_t>(window_); }
  void setSize(int32_t width, int32_t height, double scale) override;
  void invalidate(const CRect& area) override;
  void flush() override;
  void processEvents() override;
  int32_t mouseButtons() override;
  CPoint mousePosition() override;
  void waitMilliseconds(uint32_t milliseconds) override;
  uint32_t doubleClickMilliseconds() const override;
  int32_t showPopup(const PopupMenuRequest& request) override;

 private:
  static Win32WindowClassEntry& windowClass();
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void paintMessage();
  // Paints the invalidated areas into the back buffer; the device areas painted.
  std::vector<CRect> paintInvalid();
  // paintInvalid, and the painted areas join the window's update region.
  void paintInvalidAndMarkShown();
  void mouseDown(LPARAM where, int32_t button, WPARAM state);
  void mouseUp(WPARAM state);
  void mouseMoved(LPARAM where, WPARAM state);
  void wheel(WPARAM wParam, LPARAM lParam);
  void makeBackBuffer();
  CPoint toLayout(int x, int y) const;
  CRect toDevice(const CRect& area) const;

  CFrame& frame_;
  GdiplusSession session_;  // first in, last out: every GDI+ object of the window ends before it
  Win32WindowClassUse class_;
  HWND window_ = nullptr;
  std::unique_ptr<Win32BackBuffer> backBuffer_;
  int32_t deviceWidth_ = 0;
  int32_t deviceHeight_ = 0;
  double scale_;
  std::vector<CRect> invalid_;  // layout pixels
  bool trackingLeave_ = false;
};
