// Ctrl-C (SIGINT), SIGTERM and a closed terminal (SIGHUP) during a render: instead of dying with
// a half-written temporary file beside the output, orbex-render notes the signal, stops at the
// next block and removes the temporary as for any failed write. On Windows the same holds for
// Ctrl-C, Ctrl-Break and a closed console window.
#pragma once

// Installs the handlers for the three signals. Call once, before rendering.
void catchInterruptions();

// The signal (on Windows: the console event, plus one) that arrived since catchInterruptions,
// or 0.
int interruption();
