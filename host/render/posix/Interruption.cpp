/*
 * Keeps the last caught signal in a flag for the render to poll; the handler does nothing beyond
 * that async-signal-safe store.
 */
#include "host/render/Interruption.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t caught = 0;

void note(int signal) {
  caught = signal;
}

}  // namespace

void catchInterruptions() {
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int interruption() {
  return caught;
}
