/*
 * Empties both rings, audio first, by popping until nothing is left.
 */
#include "plugin/MessageHub.h"

void MessageHub::discardAll() {
  PluginMessage message;
  while (audioQueue_.pop(message)) {
  }
  while (idleQueue_.pop(message)) {
  }
}
