#include "plugin/MessageQueue.h"

MessageQueue::MessageQueue() = default;

namespace {
// Writers hold the guard only to copy one message, so a handful of retries covers a collision;
// beyond that the other writer was preempted and waiting would stall the audio thread.
constexpr int kGuardAttempts = 4096;
}  // namespace

bool MessageQueue::push(const PluginMessage& message) {
  if (message.code == PluginMessage::kEmpty) return false;
  int attempts = 0;
  while (writerGuard_.test_and_set(std::memory_order_acquire)) {
    if (++attempts == kGuardAttempts) return false;
  }
  const int32_t write = write_.load(std::memory_order_relaxed);
  const int32_t following = next(write);
  const bool fits = following != read_.load(std::memory_order_acquire);
  if (fits) {
    slots_[write] = message;
    write_.store(following, std::memory_order_release);
  }
  writerGuard_.clear(std::memory_order_release);
  return fits;
}

bool MessageQueue::pop(PluginMessage& message) {
  const int32_t read = read_.load(std::memory_order_relaxed);
  if (read == write_.load(std::memory_order_acquire)) return false;
  message = slots_[read];
  read_.store(next(read), std::memory_order_release);
  return true;
}

void MessageQueue::purge(uint8_t code) {
  const int32_t end = write_.load(std::memory_order_acquire);
  for (int32_t at = read_.load(std::memory_order_acquire); at != end; at = next(at))
    if (slots_[at].code == code) slots_[at].code = PluginMessage::kEmpty;
}

bool MessageQueue::empty() const {
  return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
}

int32_t MessageQueue::size() const {
  const int32_t count =
      write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
  return count < 0 ? count + kSlots : count;
}
