// The console of orbex-render: whether standard error is a terminal (the progress bar is drawn
// only there), and line ends that are the same on every system.
#pragma once

bool standardErrorIsTerminal();

// Standard output and error end their lines in LF alone, as on POSIX (a Windows program's text
// mode would write CR LF), so that a run's output compares byte for byte across systems.
void useLfLineEnds();
