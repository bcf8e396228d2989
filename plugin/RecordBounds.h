#pragma once
// How much of a module state record a container (program chunk, bank chunk, preset file, module
// file) may hand to ParamTable::readState: the record's own size word says how long it is, but
// outside data may claim more than it holds, so the size is cut to the bytes actually there.

#include <cstddef>
#include <cstdint>

#include "modules/StateRecord.h"

namespace RecordBounds {

// `available`: bytes from `record` to the end of what the container holds. Returns the record's
// size word cut to `available`; 0 when no whole header is there or the size word is smaller than
// a header. A container walking records steps by this size and stops at 0.
inline int32_t sizeWithin(const uint8_t* record, size_t available) {
  if (!record || available < static_cast<size_t>(StateRecord::kHeaderSize)) return 0;
  const uint32_t claimed = StateRecord::getWord(record + StateRecord::kSizeOffset);
  if (claimed < static_cast<uint32_t>(StateRecord::kHeaderSize)) return 0;
  const size_t limit = available < static_cast<size_t>(INT32_MAX) ? available : INT32_MAX;
  return static_cast<int32_t>(claimed < limit ? claimed : limit);
}

}  // namespace RecordBounds
