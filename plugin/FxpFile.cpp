/*
 * Stores a program chunk behind a fixed-size header and gets it back, from a path or from memory.
 * Both ways in empty the caller's vector first, pass the header through one shared check, and fill
 * the vector only when the whole chunk is there. Saving checks its arguments against the same size
 * limit, then writes header and chunk in turn. Nothing is kept between calls.
 */
#include "plugin/FxpFile.h"

#include <cstring>

#include "modules/TypeTag.h"
#include "plugin/ProgramChunks.h"
#include "settings/FileAccess.h"

static_assert(FxpFile::kMaxChunkSize == ProgramChunks::kBankAreaSize,
              "a program file's chunk is refused where a bank area would not hold it");
static_assert(FxpHeader::kMagic == typeTag("CcnK") && FxpHeader::kChunkKind == typeTag("FPCh"),
              "the file layout and the module records spell four-character codes alike");

namespace {
constexpr size_t kIdItemLength = 4;
constexpr size_t kIdItemStride = 5;  // four characters and a separator

// Packs four characters into a word in either byte order: "QRTP" gives 0x51525450 with the first
// character most significant, 0x50545251 otherwise.
uint32_t itemWord(const char* item, bool firstMostSignificant) {
  uint32_t word = 0;
  for (size_t k = 0; k < kIdItemLength; ++k) {
    // Without the unsigned cast a character above 127 could sign-extend and fill the bytes above
    // its own.
    const uint32_t byte = static_cast<uint8_t>(item[k]);
    word |= firstMostSignificant ? byte << (8 * (3 - k)) : byte << (8 * k);
  }
  return word;
}
}  // namespace

bool FxpFile::isAcceptedId(const char* identifierList, uint32_t id) {
  if (!identifierList) return false;
  const size_t length = std::strlen(identifierList);
  // A list of 14 characters has items at 0, 5 and 10; 15 ends the scan. The separators are stepped
  // over unread, and an empty list accepts no id.
  for (size_t at = 0; at + kIdItemLength <= length; at += kIdItemStride) {
    const char* item = identifierList + at;
    if (id == itemWord(item, true) || id == itemWord(item, false)) return true;
  }
  return false;
}

void FxpFile::writeHeader(uint8_t* header, uint32_t uniqueId, const char* name, int32_t chunkSize) {
  FxpHeader fields;
  fields.pluginId = uniqueId;
  if (name) fields.name.assign(name, strnlen(name, kNameLength));
  fields.chunkSize = static_cast<uint32_t>(chunkSize);
  fields.write(header);
}

bool FxpFile::save(const char* path, uint32_t uniqueId, const char* name, const uint8_t* chunk,
                   int32_t chunkSize) {
  // Refused before the path is opened, so a bad call touches no file.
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
  const FxpHeader fields = FxpHeader::read(header);
  // The id comes first, so a foreign file reports ForeignId whatever its size word holds.
  if (!isAcceptedId(identifierList, fields.pluginId)) return Result::ForeignId;
  // Read as a signed word: a "negative" size is as bad as a huge one.
  size = static_cast<int32_t>(fields.chunkSize);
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
  // Swapped in only after a full read; every earlier return leaves the caller's vector empty.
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
  // The subtraction cannot wrap, because sizes below the header were refused above. With 100 bytes
  // and a 60-byte header 40 remain: a claim of 41 is Truncated, while a claim of 30 passes and the
  // last 10 bytes are ignored.
  if (size - kHeaderSize < static_cast<size_t>(chunkSize)) return Result::Truncated;
  chunk.assign(bytes + kHeaderSize, bytes + kHeaderSize + chunkSize);
  return Result::Ok;
}
