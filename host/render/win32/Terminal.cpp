/*
 * Console check through the C runtime, and binary mode against newline translation.
 */
#include "host/render/Terminal.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

bool standardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

void useLfLineEnds() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}
