/*
 * Keeps a list of watched connections that the installed handler searches for each error: a match
 * records the code and stops there, while other errors go on to replacedHandler. watch and unwatch
 * install and remove the handler as the list fills and empties, and takeLastError reads and clears
 * the recorded code.
 */
#include "gui/x11/X11ErrorTrap.h"

#include <algorithm>
#include <vector>

namespace x11errors {
namespace {

struct Watched {
  Display* display;
  int lastError;
};

std::vector<Watched>& watchedDisplays() {
  static std::vector<Watched> displays;
  return displays;
}

XErrorHandler replacedHandler = nullptr;

int swallowOwnErrors(Display* display, XErrorEvent* error) {
  for (Watched& watched : watchedDisplays()) {
    if (watched.display != display) continue;
    watched.lastError = error->error_code;
    return 0;
  }
  return replacedHandler ? replacedHandler(display, error) : 0;
}

}  // namespace

void watch(Display* display) {
  std::vector<Watched>& displays = watchedDisplays();
  // Only for the first connection: a second install would return swallowOwnErrors itself, which
  // would then call itself without end for a foreign error.
  if (displays.empty()) replacedHandler = XSetErrorHandler(swallowOwnErrors);
  displays.push_back({display, 0});
}

void unwatch(Display* display) {
  std::vector<Watched>& displays = watchedDisplays();
  auto found = std::find_if(displays.begin(), displays.end(),
                            [display](const Watched& w) { return w.display == display; });
  if (found == displays.end()) return;
  XSync(display, False);  // errors still in flight belong to this connection
  displays.erase(found);
  if (!displays.empty()) return;
  // Someone else may have installed a handler after ours: theirs stays.
  XErrorHandler current = XSetErrorHandler(replacedHandler);
  // Xlib tells the current handler only when another is set, hence the swap and, if needed, the
  // swap back.
  if (current != swallowOwnErrors) XSetErrorHandler(current);
  replacedHandler = nullptr;
}

int takeLastError(Display* display) {
  for (Watched& watched : watchedDisplays()) {
    if (watched.display != display) continue;
    const int error = watched.lastError;
    watched.lastError = 0;
    return error;
  }
  return 0;
}

}  // namespace x11errors
