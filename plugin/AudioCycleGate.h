#pragma once
// The handshake between the host's audio thread and the user-interface side. The audio thread
// raises `inCycle` for each audio cycle and MIDI intake and looks at `blocked` only after
// raising it; the user-interface side sets `blocked` first and then waits until `inCycle` is
// clear. Either order of the two stores, one side sees the other: a cycle that started before
// the block finishes before the waiter goes on, and one that starts after it sees the block and
// does nothing. The waits are 30 ms sleeps; the audio thread never waits.
//
// Blocks for loading (AudioBlockFreeingVoices) nest on one user-interface-side thread at a time
// (the host's, or the idle worker when the host gives no idle time): the first takes the block
// owner and sets the block, the outermost ends it, and a block someone else had set (close,
// resume) is left to them. The audio thread never takes the owner.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class AudioCycleGate {
 public:
  static constexpr uint32_t kPollMilliseconds = 30;

  // ---- Audio thread ----
  void markAudioThread() {
    audioThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  // False when blocked: the cycle does nothing then (and leaves nothing raised).
  bool enter() {
    inCycle_.store(true);
    if (!blocked_.load()) return true;
    inCycle_.store(false);
    return false;
  }
  void leave() { inCycle_.store(false); }

  // ---- Any thread ----
  bool isBlocked() const { return blocked_.load(); }
  bool isInCycle() const { return inCycle_.load(); }
  bool isReady() const { return ready_.load(); }
  void setReady(bool ready) { ready_.store(ready); }
  // True on the thread that last entered the audio cycle or the MIDI intake.
  bool onAudioThread() const {
    return audioThread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

  // ---- User-interface side ----
  // Holds the cycle off and waits for a running one to end; reopen lets it run again.
  void holdOff();
  void reopen() { blocked_.store(false); }
  // Takes the block owner (waiting for another thread's block to end). True when this is the
  // outermost block and the cycle ran free: the caller may fade voices, then closeForBlock.
  bool beginBlock();
  void closeForBlock() { holdOff(); }
  // Ends one beginBlock; the outermost ends the block. Unbalanced calls are ignored.
  void endBlock();

 private:
  void waitForCycleEnd();

  std::atomic<bool> ready_{false};
  std::atomic<bool> inCycle_{false};
  std::atomic<bool> blocked_{false};
  std::atomic<std::thread::id> audioThread_{};
  std::recursive_mutex blockOwner_;
  int32_t blockDepth_ = 0;  // owner's thread only
  bool blockHeld_ = false;  // the outermost block found one set already; owner's thread only
};
