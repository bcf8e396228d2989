#pragma once
// The descriptors of one module kind: one row (a "set") per instrument, all filled once from the
// definitions written into set 0. The table also writes and reads the module state record:
//   word 0: type tag, word 1: record size in bytes (header included), word 2: order (0 here),
//   then one entry per parameter in table order (little-endian words).
// Set and parameter indices are clamped to their ranges in every operation.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "modules/ParamDesc.h"

class ParamTable {
 public:
  ParamTable(uint32_t typeTag, int32_t setCount, int32_t paramCount);
  virtual ~ParamTable();
  ParamTable(const ParamTable&) = delete;
  ParamTable& operator=(const ParamTable&) = delete;

  // Size in bytes of the state record of a set.
  virtual int32_t stateSize(int32_t set) const;
  // Writes the record into `buffer` of `capacity` bytes; returns the bytes written, 0 when the
  // buffer is missing or too small.
  virtual int32_t writeState(uint8_t* buffer, size_t capacity, int32_t set) const;
  // Reads values from a record of `size` bytes (header included). Never reads past `size`;
  // parameters after the record's end are left alone. Returns `size`. A locked table reads
  // nothing.
  virtual int32_t readState(const uint8_t* record, int32_t size, int32_t set);
  virtual void setLocked(bool locked) { locked_.store(locked); }
  bool isLocked() const { return locked_.load(); }

  ParamDesc* row(int32_t set);
  const ParamDesc* row(int32_t set) const;
  ParamDesc& at(int32_t set, int32_t index) { return row(set)[clampIndex(index)]; }
  const ParamDesc& at(int32_t set, int32_t index) const { return row(set)[clampIndex(index)]; }

  // The first row of most module kinds, defined in set 0: "Version" (Numeric, unit "", curve 0,
  // 200..9900, 2 decimals), the record's version. It is stored and loaded like every other value.
  static constexpr int32_t kVersionIndex = 0;
  static constexpr int32_t kRecordVersion = 200;  // 2.00
  void defineVersion(int32_t defaultValue = kRecordVersion);

  // Copies set 0 over every other set, each set owning its own texts and floats.
  void finalize();
  bool isFinalized() const { return finalized_; }
  void resetCopy(int32_t set);

  bool isValid() const { return valid_; }
  uint32_t typeTag() const { return typeTag_; }
  int32_t paramCount() const { return paramCount_; }
  int32_t setCount() const { return setCount_; }
  int32_t clampSet(int32_t set) const;
  int32_t clampIndex(int32_t index) const;

  // Forwarding to one descriptor; names and units go into 24-byte buffers (23 characters).
  void name(int32_t set, int32_t index, char* out) const;
  const char* namePtr(int32_t set, int32_t index) const;
  void unit(int32_t set, int32_t index, char* out) const;

 private:
  std::vector<ParamDesc> descriptors_;
  int32_t setCount_;
  int32_t lastSet_;
  bool valid_;
  bool finalized_ = false;
  std::atomic<bool> locked_{false};
  uint32_t typeTag_;
  int32_t paramCount_;
};

constexpr size_t kParamNameSize = 24;
