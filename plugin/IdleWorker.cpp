/*
 * Runs a given function on its own thread when it finds the request flag raised, looking about
 * every 50 ms. Starting also enters the worker in a process-wide set, and stopping joins the
 * thread before taking it out, so that the set's destructor can end whatever is left.
 */
#include "plugin/IdleWorker.h"

#include <chrono>
#include <set>
#include <system_error>

namespace {
// Every running worker of the process. A host may unload the library while an instance it never
// closed still exists; the library's static destruction then stops the workers before their
// code goes away.
struct RunningWorkers {
  std::mutex mutex;
  std::set<IdleWorker*> workers;

  ~RunningWorkers() {
    for (;;) {
      IdleWorker* worker = nullptr;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (workers.empty()) return;
        worker = *workers.begin();
        workers.erase(workers.begin());
      }
      // Called with the set's lock released, because the join may have to wait for work in
      // progress.
      worker->endThread();
    }
  }
};

RunningWorkers& runningWorkers() {
  static RunningWorkers running;
  return running;
}
}  // namespace

bool IdleWorker::start(std::function<void()> work) {
  if (thread_.joinable()) return true;
  work_ = std::move(work);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An earlier stop left this true, and the new thread would end at once.
    stopping_ = false;
  }
  RunningWorkers& running = runningWorkers();
  std::lock_guard<std::mutex> registration(running.mutex);
  try {
    thread_ = std::thread([this] { loop(); });
  } catch (const std::system_error&) {
    return false;
  }
  running.workers.insert(this);
  return true;
}

void IdleWorker::stop() {
  if (!thread_.joinable()) return;
  endThread();
  RunningWorkers& running = runningWorkers();
  std::lock_guard<std::mutex> registration(running.mutex);
  running.workers.erase(this);
}

void IdleWorker::endThread() {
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
    // Testing and clearing in one step merges several requests into one run; one raised during the
    // work waits for the next round.
    if (requested_.exchange(false, std::memory_order_acq_rel)) {
      // endThread needs this mutex to set the stop flag while the work runs.
      lock.unlock();
      work_();
      lock.lock();
    }
  }
}
