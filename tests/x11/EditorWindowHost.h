#pragma once
// A host for the built Orbex.so with a real editor window: it loads the plug-in through the
// binary interface, makes its own top-level X window (on its own connection to the private
// server) at a fixed place, hands its id to effEditOpen and calls effEditIdle as hosts do.
// User input comes from xdotool, run on a helper thread while this thread keeps idling, because
// the knob's mouse loop and the pop-up list are modal inside effEditIdle.

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/lib/VstPlugin.h"

namespace x11test {

// Where the host window stands on the screen.
constexpr int kHostWindowX = 40;
constexpr int kHostWindowY = 60;
constexpr int kIdleMilliseconds = 15;

// A rectangle on the editor, layout pixels (100 % zoom) from its top left.
struct EditorArea {
  int x, y, width, height;
  int centreX() const { return x + width / 2; }
  int centreY() const { return y + height / 2; }
};

// Runs xdotool with the arguments; false when it is missing or fails.
bool xdotool(const std::vector<std::string>& arguments);

// A mapped override-redirect top-level window (the pop-up list), in screen coordinates.
struct PopupWindow {
  int x = 0, y = 0, width = 0, height = 0;
};
// Waits up to timeoutMilliseconds for one to be shown, on a connection of its own (so a helper
// thread can call it while the host thread is inside effEditIdle). False when none appears.
bool waitForPopup(PopupWindow& popup, int timeoutMilliseconds);
// Whether one is shown now.
bool popupShown();

class EditorWindowHost {
 public:
  EditorWindowHost() = default;
  ~EditorWindowHost();
  EditorWindowHost(const EditorWindowHost&) = delete;
  EditorWindowHost& operator=(const EditorWindowHost&) = delete;

  // The plug-in loaded, opened and resumed, and the host window made and mapped, sized as the
  // editor's rectangle says.
  bool start(std::string& error);
  VstPlugin& plugin() { return plugin_; }
  Display* display() const { return display_; }
  Window window() const { return window_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The host window takes the size the editor last asked for (audioMasterSizeWindow), as a
  // host does; false when it asked for none.
  bool followSizeRequest();

  // The host window destroyed (with the editor's child inside it, if open) and a new one made,
  // as a host may do before it closes the editor.
  void replaceWindow();

  bool openEditor();
  void closeEditor();
  // effEditIdle `times` times, kIdleMilliseconds apart.
  void idle(int times = 1);
  // Runs `action` on a helper thread and idles until it has ended, then a little longer so
  // the editor sees what the action did.
  void idleWhile(const std::function<void()>& action);

  // Screen coordinates of an editor point (layout pixels times the zoom).
  std::string screenX(int x, double zoom = 1.0) const;
  std::string screenY(int y, double zoom = 1.0) const;
  // A click with button 1 at the editor point, done while idling.
  void click(int x, int y, double zoom = 1.0);

  // The part of the host window that lies on the screen (device pixels of the window).
  EditorArea visibleArea() const;
  // The pixels the X server shows in the area (device pixels of the host window), which must
  // lie on the screen.
  std::vector<uint32_t> pixels(const EditorArea& area);
  int childWindowCount() const;
  // Width and height of the editor's window (the host window's child); (0, 0) without one.
  std::pair<int, int> childWindowSize() const;

 private:
  VstPlugin plugin_;
  Display* display_ = nullptr;
  Window window_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool editorOpen_ = false;

  void makeWindow();
};

}  // namespace x11test
