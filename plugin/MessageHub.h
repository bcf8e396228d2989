#pragma once
// The plug-in's two message rings and the idle worker. The audio ring is read by the audio
// cycle (editor notes, sound resets, voice releases); the idle ring by the idle side (program
// and bank requests, editor refreshes, message boxes, host notifications), whose work may load
// files and show boxes and so never runs on the audio thread. When the host stops calling idle
// the audio cycle asks the worker thread to run it.
//
// Posting is for any thread and never blocks or allocates (a full ring drops the message).

#include <atomic>
#include <functional>

#include "plugin/IdleWorker.h"
#include "plugin/MessageQueue.h"
#include "plugin/PluginMessage.h"

class MessageHub {
 public:
  MessageHub() = default;
  MessageHub(const MessageHub&) = delete;
  MessageHub& operator=(const MessageHub&) = delete;

  // False when not queued (code 0 or a full ring). Any thread.
  bool postIdle(const PluginMessage& message) { return idleQueue_.push(message); }
  bool postAudio(const PluginMessage& message) { return audioQueue_.push(message); }
  MessageQueue& audioQueue() { return audioQueue_; }
  MessageQueue& idleQueue() { return idleQueue_; }

  // Hands every queued audio message to `handle`. Audio thread.
  template <typename Handle>
  void drainAudio(Handle&& handle) {
    PluginMessage message;
    while (audioQueue_.pop(message)) handle(message);
  }
  // Runs `work` as the idle ring's one reader; a second thread arriving meanwhile returns at
  // once (false) and leaves the work to the first. Idle side.
  template <typename Work>
  bool runIdle(Work&& work) {
    if (idleRunning_.test_and_set(std::memory_order_acquire)) return false;
    work();
    idleRunning_.clear(std::memory_order_release);
    return true;
  }
  // Hands every queued idle message to `handle`; call it inside runIdle.
  template <typename Handle>
  void drainIdle(Handle&& handle) {
    PluginMessage message;
    while (idleQueue_.pop(message)) handle(message);
  }
  // Drops what both rings hold. While neither reader runs (closing).
  void discardAll();

  // The worker thread: started by open, stopped by close and before the owner goes.
  void startWorker(std::function<void()> idle) { idleWorker_.start(std::move(idle)); }
  void stopWorker() { idleWorker_.stop(); }
  // One run of the idle work soon. Audio thread: one atomic store.
  void requestIdle() { idleWorker_.request(); }

 private:
  MessageQueue audioQueue_;
  MessageQueue idleQueue_;
  IdleWorker idleWorker_;
  std::atomic_flag idleRunning_ = ATOMIC_FLAG_INIT;
};
