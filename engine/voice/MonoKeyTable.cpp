/*
 * Scans all keys for each query, so no separate list of held keys has to be kept in step with
 * presses and releases.
 */
#include "engine/voice/MonoKeyTable.h"

#include <algorithm>
#include <iterator>

void MonoKeyTable::clear() {
  std::fill(std::begin(keys_), std::end(keys_), Key{});
}

int32_t MonoKeyTable::velocityOfAKeyDown(int32_t fallback) const {
  for (const Key& key : keys_)
    if (key.down) return key.velocity;
  return fallback;
}

int32_t MonoKeyTable::returnKeyOnRelease(int32_t note, int32_t& velocity) const {
  int32_t newest = -1;
  for (int32_t other = 0; other < kKeys; ++other) {
    const Key& key = keys_[other];
    if (other == note || !key.down) continue;
    if (newest < 0 || isNewer(key.order, keys_[newest].order)) newest = other;
  }
  const Key& released = keys_[note];
  // Releasing an older key changes nothing: with 60 pressed before 64, lifting 64 returns 60, but
  // lifting 60 gives -1 and leaves `velocity` untouched.
  if (newest < 0 || !released.down || !isNewer(released.order, keys_[newest].order)) return -1;
  velocity = keys_[newest].velocity;
  return newest;
}

void MonoKeyTable::releaseHeldBack(int32_t note, uint32_t order) {
  if (keys_[note].down && keys_[note].order == order) keys_[note] = Key{};
}
