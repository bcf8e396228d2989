/*
 * Hosts the plug-in in a real X window and drives its editor from the calling thread. start()
 * comes first: it loads the plug-in and makes the connection, window and size that the other
 * window calls use. Input goes through idleWhile(), which runs xdotool on a helper thread while
 * the editor keeps idling, and pixels() and the child window queries then read the result back
 * from the X server.
 */
#include "x11/EditorWindowHost.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "support/ChildProcess.h"
#include "support/PrivateXServer.h"

namespace x11test {

namespace {
constexpr int kSettleIdles = 6;
}  // namespace

bool xdotool(const std::vector<std::string>& arguments) {
  // Looked up once, on the first call, so a later change of the search path goes unnoticed.
  static const std::string program = testsupport::findOnPath("xdotool");
  if (program.empty()) return false;
  return testsupport::runProgram(program, arguments).status == 0;
}

namespace {

// Looks through the root window's direct children and takes the first match; popup is left
// untouched when there is none.
bool findPopup(Display* display, PopupWindow& popup) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return false;
  bool found = false;
  for (unsigned int k = 0; k < count && !found; ++k) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, children[k], &attributes)) continue;
    // The host window is a root child too, but makeWindow() leaves its override_redirect unset, so
    // it is passed over here.
    if (!attributes.override_redirect || attributes.map_state != IsViewable) continue;
    // The position is relative to the parent, here the root, so it is already in screen
    // coordinates.
    popup = {attributes.x, attributes.y, attributes.width, attributes.height};
    found = true;
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

bool waitForPopup(PopupWindow& popup, int timeoutMilliseconds) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  bool found = false;
  // The search comes before the deadline check, so a timeout of 0 still looks exactly once;
  // popupShown() relies on that.
  while (!(found = findPopup(display, popup)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  XCloseDisplay(display);
  return found;
}

bool popupShown() {
  PopupWindow popup;
  return waitForPopup(popup, 0);
}

// The editor closes while its parent window still exists, and the window goes before its
// connection. The null checks cover a start() that failed early.
EditorWindowHost::~EditorWindowHost() {
  closeEditor();
  plugin_.close();
  if (display_) {
    if (window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
}

bool EditorWindowHost::start(std::string& error) {
  if (!plugin_.load(ORBEX_PLUGIN_PATH)) {
    error = plugin_.error();
    return false;
  }
  plugin_.open();
  plugin_.setSampleRate(44100.0f);
  plugin_.setBlockSize(512);
  plugin_.resume();
  ERect rect{};
  if (!plugin_.editGetRect(rect)) {
    error = "the plug-in gives no editor rectangle";
    return false;
  }
  width_ = rect.right - rect.left;
  height_ = rect.bottom - rect.top;
  display_ = XOpenDisplay(nullptr);
  if (!display_) {
    error = "no connection to the private X server";
    return false;
  }
  makeWindow();
  return true;
}

// The window takes the current width_ and height_, so these must be set before the call.
void EditorWindowHost::makeWindow() {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
  attributes.event_mask = StructureNotifyMask;
  // With a border width of 0 the window's inside starts exactly at kHostWindowX, kHostWindowY,
  // which screenX() and screenY() count on.
  window_ = XCreateWindow(display_, DefaultRootWindow(display_), kHostWindowX, kHostWindowY,
                          static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                          &attributes);
  XMapWindow(display_, window_);
  XEvent event;
  // Mapping is only a request, so this blocks until the server reports it done. Without
  // StructureNotifyMask no MapNotify would come and the loop would not end. Other events are
  // dropped, such as the old window's DestroyNotify after replaceWindow().
  do XNextEvent(display_, &event);
  while (event.type != MapNotify);
}

void EditorWindowHost::replaceWindow() {
  XDestroyWindow(display_, window_);
  XSync(display_, False);
  makeWindow();
}

bool EditorWindowHost::followSizeRequest() {
  const VstInt32 width = plugin_.host().lastWindowWidth();
  const VstInt32 height = plugin_.host().lastWindowHeight();
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;
  XResizeWindow(display_, window_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
  XSync(display_, False);
  return true;
}

bool EditorWindowHost::openEditor() {
  // The pointer argument carries the window's id as a number, not an address.
  editorOpen_ = plugin_.editOpen(reinterpret_cast<void*>(static_cast<uintptr_t>(window_)));
  return editorOpen_;
}

void EditorWindowHost::closeEditor() {
  if (!editorOpen_) return;
  plugin_.editClose();
  editorOpen_ = false;
}

void EditorWindowHost::idle(int times) {
  for (int k = 0; k < times; ++k) {
    plugin_.editIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMilliseconds));
  }
}

// The action has to end by itself, as there is no timeout. What it captures by reference stays
// valid, because the helper is joined before this returns.
void EditorWindowHost::idleWhile(const std::function<void()>& action) {
  std::atomic<bool> done{false};
  std::thread helper([&] {
    action();
    done.store(true);
  });
  while (!done.load()) idle();
  helper.join();
  idle(kSettleIdles);
}

std::string EditorWindowHost::screenX(int x, double zoom) const {
  // The scaled offset is cut to a whole pixel before the window's place is added: x 124 at zoom
  // 2.0 gives 40 + 248 = 288.
  return std::to_string(kHostWindowX + static_cast<int>(x * zoom));
}

std::string EditorWindowHost::screenY(int y, double zoom) const {
  return std::to_string(kHostWindowY + static_cast<int>(y * zoom));
}

void EditorWindowHost::click(int x, int y, double zoom) {
  idleWhile([&] { xdotool({"mousemove", screenX(x, zoom), screenY(y, zoom), "click", "1"}); });
}

EditorArea EditorWindowHost::visibleArea() const {
  const int screen = DefaultScreen(display_);
  // Only the right and bottom can be cut off, since the window's top left is fixed. On a screen
  // 1280 wide, a window 1448 wide leaves 1240.
  return {0, 0, std::min(width_, DisplayWidth(display_, screen) - kHostWindowX),
          std::min(height_, DisplayHeight(display_, screen) - kHostWindowY)};
}

// Pixels come row by row from the top, so (x, y) of the area is at y * area.width + x. The result
// is empty when the server gives no image.
std::vector<uint32_t> EditorWindowHost::pixels(const EditorArea& area) {
  std::vector<uint32_t> result;
  XImage* image = XGetImage(display_, window_, area.x, area.y, static_cast<unsigned>(area.width),
                            static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (!image) return result;
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x)
      result.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)));
  XDestroyImage(image);
  return result;
}

int EditorWindowHost::childWindowCount() const {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // -1 tells a failed query from a window without children, which gives 0.
  if (!XQueryTree(display_, window_, &root, &parent, &children, &count)) return -1;
  if (children) XFree(children);
  return static_cast<int>(count);
}

}  // namespace x11test

namespace x11test {

std::pair<int, int> EditorWindowHost::childWindowSize() const {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::pair<int, int> size{0, 0};
  if (!XQueryTree(display_, window_, &root, &parent, &children, &count)) return size;
  XWindowAttributes attributes{};
  if (count > 0 && XGetWindowAttributes(display_, children[0], &attributes))
    size = {attributes.width, attributes.height};
  if (children) XFree(children);
  return size;
}

}  // namespace x11test
