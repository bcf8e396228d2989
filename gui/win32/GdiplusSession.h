#pragma once
// GDI+ runs while anything of the editor needs it: the first session starts it and the last one
// to end shuts it down, so a closed editor leaves no GDI+ behind and a host may open and close
// editors of several instances, on several threads, in any order. Never from DllMain (GDI+
// forbids starting there): sessions begin when an editor opens or a picture is decoded.
//
// Any thread; hold a session for as long as GDI+ objects of yours live.

#include "gui/win32/Win32Headers.h"

class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

  // False when GDI+ could not start: nothing may be drawn then.
  bool isRunning() const { return running_; }

 private:
  bool running_ = false;
};
