#pragma once
// The host parameter table as the plug-in holds it: the entries (a module parameter behind each
// host index), the link lists of entries that show the same module parameter and so refresh
// together, and the positions a MIDI controller left for a settings entry until the idle side
// applies them. Made at open for the product's table size (below kMaxSize), dropped at close.
//
// Entries and links: written by open, read by every thread after it. Deferred positions: the
// audio thread (the controller intake) leaves them, the idle side takes them; one per entry,
// `pending` while its message is queued.

#include <atomic>
#include <cstdint>
#include <memory>

#include "plugin/HostParamEntry.h"

class HostParameterStore {
 public:
  static constexpr int32_t kMaxSize = 1023;  // exclusive

  // Empty entries and links for `size` entries (0 .. kMaxSize - 1); false when they cannot be
  // had. User-interface thread.
  bool make(int32_t size);
  void drop();
  bool made() const { return entries_ && links_; }
  int32_t size() const { return size_; }

  // The product's table: `count` entries (at most the size), then the link lists of entries
  // that share a module, instrument and parameter. Pending deferred positions are dropped.
  void install(const HostParamEntry* entries, int32_t count);
  // `linked` refreshes with `entry` (dropped when the list is full or already has it).
  void addLink(int32_t entry, int32_t linked);

  // Null outside the table or before make.
  const HostParamEntry* entry(int32_t index) const;
  const HostParamLinks* links(int32_t index) const;
  // Index already checked against the table.
  const HostParamEntry& at(int32_t index) const { return entries_[index]; }

  // Audio thread: leaves the position; true when the entry's message must be posted (none was
  // pending). cancelDeferred undoes that when the message could not be posted.
  bool deferPosition(int32_t index, float position);
  void cancelDeferred(int32_t index) { pending_[index].store(false); }
  // The waiting position, when there is one (its message is still queued).
  bool waitingPosition(int32_t index, float& position) const;
  // Idle side: takes the waiting position; false when there was none.
  bool takeDeferred(int32_t index, float& position);

 private:
  int32_t size_ = 0;
  std::unique_ptr<HostParamEntry[]> entries_;
  std::unique_ptr<HostParamLinks[]> links_;
  std::atomic<float> positions_[kMaxSize] = {};
  std::atomic<bool> pending_[kMaxSize] = {};
};
