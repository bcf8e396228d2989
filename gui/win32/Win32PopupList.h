#pragma once
// The option menu's pop-up list on Windows: a borderless top-level window owned by the editor's
// top-level window, placed by placePopup on the monitor of the menu, drawn through a back buffer
// (PopupListView's picture). While it runs it holds the mouse capture and reads the keys of the
// thread, as a menu does: a click outside closes it, so do Escape, a lost capture and another
// window coming to the front; a click on an entry (or a release over one after dragging into
// the list) chooses it; Up, Down and Return choose by keyboard.
//
// User-interface thread, inside a GdiplusSession.

#include <cstdint>
#include <memory>

#include "gui/PopupListChoice.h"
#include "gui/PopupListView.h"
#include "gui/win32/Win32Headers.h"
#include "gui/win32/Win32WindowClass.h"

class Win32BackBuffer;

class Win32PopupList {
 public:
  // owner: the editor's window. anchor: the menu's rectangle on the screen, device pixels.
  Win32PopupList(HWND owner, const PopupMenuRequest& request, const RECT& anchor, double scale);
  ~Win32PopupList();
  Win32PopupList(const Win32PopupList&) = delete;
  Win32PopupList& operator=(const Win32PopupList&) = delete;

  // Shows the list and runs its loop until it closes: the chosen entry, or -1.
  int32_t run();

 private:
  static Win32WindowClassEntry& windowClass();
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void key(WPARAM virtualKey);
  // Repaints the list and shows it at once, after the highlight moved.
  void showHighlight();
  void repaint();
  // The entry under a point of the list window (device pixels); -1 outside the entries.
  int32_t itemAt(LPARAM where) const;

  HWND owner_;
  double scale_;
  PopupListView view_;
  Win32WindowClassUse class_;
  HWND window_ = nullptr;
  HWND foreground_ = nullptr;  // the front window when the list opened
  std::unique_ptr<Win32BackBuffer> picture_;
  PopupListChoice choice_;
};
