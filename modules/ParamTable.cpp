/*
 * Keeps one module kind's parameters as a flat grid of descriptors, one row per set, and turns a
 * row into a byte record and back. Set 0 is defined first, then finalize copies it over the other
 * rows, so definitions have to be complete before that call. Writing sizes the record first and
 * then fills it in table order, and reading walks the same order, because entries carry no name or
 * index. Locking stops resets and reads but not writes.
 */
#include "modules/ParamTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "modules/StateRecord.h"

namespace {

bool storesText(ParamKind kind) {
  return kind == ParamKind::Text || kind == ParamKind::List;
}

// The text a Text or List entry stores: the text itself, or the current item as it stands.
std::string storedText(const ParamDesc& desc) {
  if (desc.kind() == ParamKind::Text) return desc.textValue();
  // itemText needs the item width plus a terminator, so a list's items may be at most
  // kMaxTextLength characters wide.
  char item[kMaxTextLength + 1];
  desc.itemText(item, sizeof item);
  return item;
}

}  // namespace

// The table becomes valid only once the grid is allocated. With no parameters or no memory it
// stays invalid, and row then returns null.
ParamTable::ParamTable(uint32_t typeTag, int32_t setCount, int32_t paramCount)
    : setCount_(std::max(setCount, 1)),
      lastSet_(std::max(setCount, 1) - 1),
      valid_(false),
      typeTag_(typeTag),
      paramCount_(std::max(paramCount, 0)) {
  if (paramCount_ == 0) return;
  try {
    descriptors_.resize(static_cast<size_t>(setCount_) * static_cast<size_t>(paramCount_));
    valid_ = true;
  } catch (const std::bad_alloc&) {
    descriptors_.clear();
  }
}

ParamTable::~ParamTable() = default;

int32_t ParamTable::clampSet(int32_t set) const {
  return std::clamp(set, 0, lastSet_);
}

// The inner max keeps the upper bound from falling below 0 on an empty table, which std::clamp
// does not allow.
int32_t ParamTable::clampIndex(int32_t index) const {
  return std::clamp(index, 0, std::max(paramCount_ - 1, 0));
}

// Rows lie end to end: with 10 parameters, set 2 starts at descriptor 20.
ParamDesc* ParamTable::row(int32_t set) {
  return valid_ ? &descriptors_[static_cast<size_t>(clampSet(set)) * paramCount_] : nullptr;
}

const ParamDesc* ParamTable::row(int32_t set) const {
  return valid_ ? &descriptors_[static_cast<size_t>(clampSet(set)) * paramCount_] : nullptr;
}

// Call this on a valid table, since it uses the row without a null check, and before finalize so
// the other sets receive it.
void ParamTable::defineVersion(int32_t defaultValue) {
  constexpr int32_t kMin = 200, kMax = 9900, kDecimals = 2;
  row(0)[kVersionIndex].defineNumeric("Version", "", 0.0f, kMin, kMax, kDecimals, defaultValue, 0);
}

// A later call overwrites the current values of sets 1 and up with those of set 0.
void ParamTable::finalize() {
  if (!valid_) return;
  for (int32_t set = 1; set < setCount_; ++set)
    std::copy(descriptors_.begin(), descriptors_.begin() + paramCount_,
              descriptors_.begin() + static_cast<ptrdiff_t>(set) * paramCount_);
  finalized_ = true;
}

void ParamTable::resetCopy(int32_t set) {
  if (!valid_ || isLocked()) return;
  ParamDesc* descs = row(set);
  for (int32_t i = 0; i < paramCount_; ++i) descs[i].reset();
}

// The branches must mirror those in writeState, which relies on this total for its capacity check.
// A float array of 3 takes 4 + 12 = 16 bytes, a plain number 4.
int32_t ParamTable::stateSize(int32_t set) const {
  if (!valid_) return 0;
  const ParamDesc* descs = row(set);
  int32_t size = StateRecord::kHeaderSize;
  for (int32_t i = 0; i < paramCount_; ++i) {
    const ParamDesc& desc = descs[i];
    if (storesText(desc.kind()))
      size += 4 + StateRecord::paddedTextSize(storedText(desc).size());
    else if (desc.kind() == ParamKind::FloatArray)
      size += 4 + 4 * desc.floatCount();
    else
      size += 4;
  }
  return size;
}

int32_t ParamTable::writeState(uint8_t* buffer, size_t capacity, int32_t set) const {
  const int32_t size = stateSize(set);
  if (!buffer || !valid_ || capacity < static_cast<size_t>(size)) return 0;
  const ParamDesc* descs = row(set);
  StateRecord::putWord(buffer + StateRecord::kTagOffset, typeTag_);
  StateRecord::putWord(buffer + StateRecord::kSizeOffset, static_cast<uint32_t>(size));
  StateRecord::putWord(buffer + StateRecord::kOrderOffset, 0);
  uint8_t* at = buffer + StateRecord::kHeaderSize;
  for (int32_t i = 0; i < paramCount_; ++i) {
    const ParamDesc& desc = descs[i];
    if (storesText(desc.kind())) {
      const std::string text = storedText(desc);
      const int32_t padded = StateRecord::paddedTextSize(text.size());
      StateRecord::putWord(at, static_cast<uint32_t>(padded));
      // Zeroing the whole padded area first leaves no stale buffer bytes behind the text, and
      // readState finds the text's end by the first zero.
      std::memset(at + 4, 0, static_cast<size_t>(padded));
      std::memcpy(at + 4, text.data(), text.size());
      at += 4 + padded;
    } else if (desc.kind() == ParamKind::FloatArray) {
      StateRecord::putWord(at, static_cast<uint32_t>(desc.floatCount()));
      at += 4;
      for (int32_t f = 0; f < desc.floatCount(); ++f, at += 4)
        StateRecord::putFloat(at, desc.floatAt(f));
    } else {
      StateRecord::putWord(at, static_cast<uint32_t>(desc.valueMirror()));
      at += 4;
    }
  }
  return size;
}

int32_t ParamTable::readState(const uint8_t* record, int32_t size, int32_t set) {
  // The return value is the given size even when nothing was read, so it does not signal success.
  if (!record || size <= StateRecord::kHeaderSize || !valid_ || isLocked()) return size;
  ParamDesc* descs = row(set);
  StateRecord::Reader reader(record, static_cast<size_t>(size));
  reader.skip(StateRecord::kHeaderSize);
  // Entries are read by the kind each parameter has now; one that would cross the end of the
  // record ends the reading, so a record can never make the reader leave its bytes.
  for (int32_t i = 0; i < paramCount_ && reader.remaining() > 0; ++i) {
    ParamDesc& desc = descs[i];
    // The reset comes before the entry is read, so an entry that is cut short leaves its parameter
    // reset, while those after it keep their values.
    desc.reset();
    uint32_t word = 0;
    if (!reader.word(word)) break;
    if (storesText(desc.kind())) {
      const uint8_t* body = reader.take(word);
      if (!body) break;
      if (word > 0) {
        // A text may fill its entry with no zero byte. The bounded search and the string copy
        // supply the terminator setText needs.
        const size_t length = strnlen(reinterpret_cast<const char*>(body), word);
        const std::string text(reinterpret_cast<const char*>(body), length);
        // A List is matched by its item text, not its number, so a record still loads after items
        // have been reordered.
        desc.setText(text.c_str());
      }
    } else if (desc.kind() == ParamKind::FloatArray) {
      // Dividing the remaining bytes avoids overflow: 0x40000001 * 4 would wrap to 4 in 32 bits
      // and pass. After this check the take(4) calls cannot run short.
      if (word > reader.remaining() / 4) break;
      for (uint32_t f = 0; f < word; ++f)
        desc.setFloatAt(static_cast<int32_t>(f), StateRecord::getFloat(reader.take(4)));
    } else {
      desc.setValue(static_cast<int32_t>(word));
    }
  }
  return size;
}

void ParamTable::name(int32_t set, int32_t index, char* out) const {
  if (!out) return;
  std::snprintf(out, kParamNameSize, "%s", namePtr(set, index));
}

// Returns an empty string for an invalid table or an undefined parameter, so name can pass the
// result straight to snprintf.
const char* ParamTable::namePtr(int32_t set, int32_t index) const {
  const ParamDesc* descs = row(set);
  if (!descs) return "";
  const char* text = descs[clampIndex(index)].name();
  return text ? text : "";
}

void ParamTable::unit(int32_t set, int32_t index, char* out) const {
  if (!out) return;
  const ParamDesc* descs = row(set);
  std::snprintf(out, kParamNameSize, "%s", descs ? descs[clampIndex(index)].unit() : "");
}
