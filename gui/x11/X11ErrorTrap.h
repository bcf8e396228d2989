#pragma once
// Xlib reports protocol errors through one process-wide handler whose default ends the
// process. A host may destroy its parent window before it closes the editor, and then every
// request on the editor's child window fails; that must not take the host down. While editor
// connections exist, a handler is installed that swallows errors on those connections (noting
// the last one) and hands every other connection's errors to the handler it replaced. The
// last connection to go puts the replaced handler back.
//
// User-interface thread.

#include <X11/Xlib.h>

namespace x11errors {

// The connection's errors are swallowed from now on; call right after XOpenDisplay.
void watch(Display* display);
// Call before XCloseDisplay.
void unwatch(Display* display);

// The error code of the last swallowed error on the connection since the last call (after
// an XSync), 0 for none.
int takeLastError(Display* display);

}  // namespace x11errors
