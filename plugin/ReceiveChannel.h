#pragma once
// An instrument's MIDI receive channel ("InsChIdx"): 0..15, or kAllChannels for every channel.

#include <cstdint>

namespace ReceiveChannel {

constexpr int32_t kAllChannels = 16;

// True when an instrument set to `receives` takes a message on `channel` (0..15).
constexpr bool takes(int32_t receives, int32_t channel) {
  return receives == channel || receives == kAllChannels;
}

// The channel an instrument's own notes (the editor's keyboard) are sent on.
constexpr int32_t sendingChannel(int32_t receives) {
  return receives == kAllChannels ? 0 : receives;
}

}  // namespace ReceiveChannel
