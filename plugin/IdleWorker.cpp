#include "plugin/IdleWorker.h"

#include <chrono>
#include <system_error>

bool IdleWorker::start(std::function<void()> work) {
  if (thread_.joinable()) return true;
  work_ = std::move(work);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
  }
  try {
    thread_ = std::thread([this] { loop(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void IdleWorker::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
  requested_.store(false, std::memory_order_relaxed);
}

void IdleWorker::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, std::chrono::milliseconds(kPollMilliseconds),
                   [this] { return stopping_; });
    if (stopping_) break;
    if (requested_.exchange(false, std::memory_order_acq_rel)) {
      lock.unlock();
      work_();
      lock.lock();
    }
  }
}
