#pragma once
// Little-endian words of module state records and chunks. The reader carries the remaining byte
// count with it, so no walker can read past the bytes it was given.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace StateRecord {

constexpr int32_t kHeaderSize = 12;
constexpr int32_t kTagOffset = 0;
constexpr int32_t kSizeOffset = 4;
constexpr int32_t kOrderOffset = 8;

inline void putWord(uint8_t* at, uint32_t word) {
  at[0] = static_cast<uint8_t>(word);
  at[1] = static_cast<uint8_t>(word >> 8);
  at[2] = static_cast<uint8_t>(word >> 16);
  at[3] = static_cast<uint8_t>(word >> 24);
}

inline uint32_t getWord(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

inline void putFloat(uint8_t* at, float value) {
  uint32_t word;
  std::memcpy(&word, &value, 4);
  putWord(at, word);
}

inline float getFloat(const uint8_t* at) {
  const uint32_t word = getWord(at);
  float value;
  std::memcpy(&value, &word, 4);
  return value;
}

// Bytes of a text or list entry's body: the text, a zero byte, padding to a multiple of 4.
inline int32_t paddedTextSize(size_t length) {
  return static_cast<int32_t>((length + 1 + 3) & ~size_t{3});
}

// Sequential reader over a byte range.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
  size_t remaining() const { return size_ - position_; }
  size_t position() const { return position_; }
  bool has(size_t bytes) const { return bytes <= remaining(); }
  // False (and nothing consumed) when fewer than 4 bytes remain.
  bool word(uint32_t& out) {
    if (!has(4)) return false;
    out = getWord(data_ + position_);
    position_ += 4;
    return true;
  }
  const uint8_t* take(size_t bytes) {
    if (!has(bytes)) return nullptr;
    const uint8_t* at = data_ + position_;
    position_ += bytes;
    return at;
  }
  bool skip(size_t bytes) { return take(bytes) != nullptr || bytes == 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace StateRecord
