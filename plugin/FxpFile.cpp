#include "plugin/FxpFile.h"

#include <cstring>

#include "modules/TypeTag.h"
#include "settings/FileAccess.h"

namespace {
constexpr size_t kIdItemLength = 4;
constexpr size_t kIdItemStride = 5;  // four characters and a separator
constexpr uint32_t kFormatVersion = 1;
constexpr uint32_t kProgramVersion = 1;
constexpr uint32_t kProgramCount = 1;

uint32_t itemWord(const char* item, bool firstMostSignificant) {
  uint32_t word = 0;
  for (size_t k = 0; k < kIdItemLength; ++k) {
    const uint32_t byte = static_cast<uint8_t>(item[k]);
    word |= firstMostSignificant ? byte << (8 * (3 - k)) : byte << (8 * k);
  }
  return word;
}
}  // namespace

uint32_t FxpFile::getBigEndian(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | static_cast<uint32_t>(at[3]);
}

void FxpFile::putBigEndian(uint8_t* at, uint32_t word) {
  at[0] = static_cast<uint8_t>(word >> 24);
  at[1] = static_cast<uint8_t>(word >> 16);
  at[2] = static_cast<uint8_t>(word >> 8);
  at[3] = static_cast<uint8_t>(word);
}

bool FxpFile::isAcceptedId(const char* identifierList, uint32_t id) {
  if (!identifierList) return false;
  const size_t length = std::strlen(identifierList);
  for (size_t at = 0; at + kIdItemLength <= length; at += kIdItemStride) {
    const char* item = identifierList + at;
    if (id == itemWord(item, true) || id == itemWord(item, false)) return true;
  }
  return false;
}

void FxpFile::writeHeader(uint8_t* header, uint32_t uniqueId, const char* name, int32_t chunkSize) {
  std::memset(header, 0, kHeaderSize);
  putBigEndian(header + 0, typeTag("CcnK"));
  putBigEndian(header + 4, 0);
  putBigEndian(header + 8, typeTag("FPCh"));
  putBigEndian(header + 12, kFormatVersion);
  putBigEndian(header + kIdOffset, uniqueId);
  putBigEndian(header + 20, kProgramVersion);
  putBigEndian(header + 24, kProgramCount);
  if (name) std::memcpy(header + kNameOffset, name, strnlen(name, kNameLength));
  putBigEndian(header + kChunkSizeOffset, static_cast<uint32_t>(chunkSize));
}

bool FxpFile::save(const char* path, uint32_t uniqueId, const char* name, const uint8_t* chunk,
                   int32_t chunkSize) {
  if (!path || !*path || !chunk || chunkSize <= 0 || chunkSize > kMaxChunkSize) return false;
  uint8_t header[kHeaderSize];
  writeHeader(header, uniqueId, name, chunkSize);
  FileAccess file;
  if (!file.openWrite(path)) return false;
  const bool written =
      file.write(header, kHeaderSize) == kHeaderSize && file.write(chunk, chunkSize) == chunkSize;
  file.close();
  return written;
}

FxpFile::Result FxpFile::checkHeader(const uint8_t* header, const char* identifierList,
                                     int32_t& size) {
  if (!isAcceptedId(identifierList, getBigEndian(header + kIdOffset))) return Result::ForeignId;
  // Read as a signed word: a "negative" size is as bad as a huge one.
  size = static_cast<int32_t>(getBigEndian(header + kChunkSizeOffset));
  if (size <= 0 || size > kMaxChunkSize) return Result::BadChunkSize;
  return Result::Ok;
}

FxpFile::Result FxpFile::load(const char* path, const char* identifierList,
                              std::vector<uint8_t>& chunk) {
  chunk.clear();
  if (!path || !*path) return Result::CannotOpen;
  FileAccess file;
  if (!file.openRead(path)) return Result::CannotOpen;
  uint8_t header[kHeaderSize];
  if (file.read(header, kHeaderSize) != kHeaderSize) return Result::Truncated;
  int32_t size = 0;
  const Result checked = checkHeader(header, identifierList, size);
  if (checked != Result::Ok) return checked;
  // One byte more than claimed is asked for, so the read shows a file that is too short and
  // nothing beyond the bounded size is ever allocated.
  std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1);
  if (file.read(bytes.data(), size) != size) return Result::Truncated;
  bytes.resize(static_cast<size_t>(size));
  chunk.swap(bytes);
  return Result::Ok;
}

FxpFile::Result FxpFile::parse(const uint8_t* bytes, size_t size, const char* identifierList,
                               std::vector<uint8_t>& chunk) {
  chunk.clear();
  if (!bytes || size < static_cast<size_t>(kHeaderSize)) return Result::Truncated;
  int32_t chunkSize = 0;
  const Result checked = checkHeader(bytes, identifierList, chunkSize);
  if (checked != Result::Ok) return checked;
  if (size - kHeaderSize < static_cast<size_t>(chunkSize)) return Result::Truncated;
  chunk.assign(bytes + kHeaderSize, bytes + kHeaderSize + chunkSize);
  return Result::Ok;
}
