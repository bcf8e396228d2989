#pragma once
// The thread that does the plug-in's idle work when the host stops calling idle. The audio
// cycle notices the silence but may not do the work itself (it loads programs from files and
// shows message boxes), so it only raises a flag; this thread polls the flag and runs the work.
//
// request() is for the audio thread: one atomic store, no lock, no system call. start and stop
// run on the user-interface thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class IdleWorker {
 public:
  static constexpr int32_t kPollMilliseconds = 50;

  IdleWorker() = default;
  ~IdleWorker() { stop(); }
  IdleWorker(const IdleWorker&) = delete;
  IdleWorker& operator=(const IdleWorker&) = delete;

  // Starts the thread (once; later calls while running do nothing). False when no thread can
  // be made; requests then stay pending until the host's own idle calls do the work.
  bool start(std::function<void()> work);
  // Ends and joins the thread; pending requests are dropped.
  void stop();
  bool running() const { return thread_.joinable(); }

  // Asks for one run of the work soon. Audio thread.
  void request() { requested_.store(true, std::memory_order_release); }

  // Ends and joins the thread without touching the process's list of workers (the list's own
  // teardown uses it).
  void endThread();

 private:
  void loop();

  std::function<void()> work_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::atomic<bool> requested_{false};
};
