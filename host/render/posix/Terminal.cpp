#include "host/render/Terminal.h"

#include <unistd.h>

bool standardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

void useLfLineEnds() {
  // LF is what POSIX streams write already.
}
