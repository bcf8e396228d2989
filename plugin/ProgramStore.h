#pragma once
// What the plug-in keeps of programs and banks: the chunk buffers handed to the host (one per
// slot), the bank area (512000 bytes, made at the first bank request), the preset folders
// (banks) and files (programs) as the menus list them, each instrument's preset path, the
// folder the last scan read, and the restore guard: after a setChunk the host's next
// setProgram, which would load over the state just restored, is ignored for a while, and the
// first preset scan loads nothing.
//
// User-interface thread (or idle), except the flags, which any thread may read.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/PresetFileList.h"
#include "plugin/ChunkBuffer.h"

class ProgramStore {
 public:
  // A setChunk guards setProgram for this long.
  static constexpr uint32_t kRestoreQuietMilliseconds = 1000;

  ProgramStore() = default;
  ProgramStore(const ProgramStore&) = delete;
  ProgramStore& operator=(const ProgramStore&) = delete;

  // The chunk buffers, `count` empty slots; false when they cannot be had. At open.
  bool makeChunkBuffers(int32_t count);
  void dropChunkBuffers() { chunkBuffers_.reset(); }
  bool hasChunkBuffers() const { return chunkBuffers_ != nullptr; }
  // Slot index already checked against the count.
  ChunkBuffer& chunkBuffer(int32_t slot) { return chunkBuffers_[slot]; }
  ChunkBuffer* chunkBuffers() { return chunkBuffers_.get(); }
  // The bank area, made at its full size when first asked for.
  std::vector<uint8_t>& bankArea(size_t size);

  PresetFileList& bankList() { return bankList_; }
  PresetFileList& programList() { return programList_; }
  const PresetFileList& bankList() const { return bankList_; }
  const PresetFileList& programList() const { return programList_; }
  // Per instrument, at most 319 characters each.
  std::vector<std::string>& presetPaths() { return presetPaths_; }
  const std::vector<std::string>& presetPaths() const { return presetPaths_; }
  // The folder the last scan read: its sub-folders stay the banks while a program of its own
  // is loaded.
  std::string& presetRoot() { return presetRoot_; }

  std::atomic<bool>& namesAvailable() { return namesAvailable_; }
  bool namesAvailable() const { return namesAvailable_.load(); }

  // ---- The restore guard ----
  // A chunk restored the state at `nowMilliseconds`.
  void chunkRestoredAt(uint32_t nowMilliseconds) {
    restoreTime_.store(nowMilliseconds);
    restored_.store(true);
  }
  // The first scan leaves the state alone (a bank restore reads the lists itself).
  void markRestored() { restored_.store(true); }
  bool wasRestored() const { return restored_.load(); }
  // A setChunk happened less than kRestoreQuietMilliseconds ago.
  bool restoredRecently(uint32_t nowMilliseconds) const {
    return restored_.load() && nowMilliseconds - restoreTime_.load() < kRestoreQuietMilliseconds;
  }

 private:
  std::unique_ptr<ChunkBuffer[]> chunkBuffers_;
  std::vector<uint8_t> bankArea_;
  PresetFileList bankList_;
  PresetFileList programList_;
  std::vector<std::string> presetPaths_;
  std::string presetRoot_;
  std::atomic<bool> namesAvailable_{true};
  std::atomic<bool> restored_{false};
  std::atomic<uint32_t> restoreTime_{0};  // wall-clock milliseconds, wrapping
};
