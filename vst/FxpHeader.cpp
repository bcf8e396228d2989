/*
 * Converts between the 60 raw header bytes and an FxpHeader, building and splitting each word by
 * shifts so the result does not depend on the machine's byte order; values are passed on
 * unchecked.
 */
#include "vst/FxpHeader.h"

#include <algorithm>
#include <cstring>

uint32_t FxpHeader::readWord(const uint8_t* at) {
  // Each byte is widened before its shift: as a plain int, 0x80 or more moved up 24 bits would
  // reach the sign bit.
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | static_cast<uint32_t>(at[3]);
}

void FxpHeader::writeWord(uint8_t* at, uint32_t word) {
  at[0] = static_cast<uint8_t>(word >> 24);
  at[1] = static_cast<uint8_t>(word >> 16);
  at[2] = static_cast<uint8_t>(word >> 8);
  at[3] = static_cast<uint8_t>(word);
}

FxpHeader FxpHeader::read(const uint8_t* bytes) {
  FxpHeader header;
  header.magic = readWord(bytes + kMagicOffset);
  header.kind = readWord(bytes + kKindOffset);
  header.formatVersion = readWord(bytes + kFormatVersionOffset);
  header.pluginId = readWord(bytes + kPluginIdOffset);
  header.programVersion = readWord(bytes + kProgramVersionOffset);
  header.programCount = readWord(bytes + kProgramCountOffset);
  const char* name = reinterpret_cast<const char*>(bytes + kNameOffset);
  // The bound keeps a name field without a zero from running on into the chunk size.
  header.name.assign(name, strnlen(name, kNameSize));
  header.chunkSize = readWord(bytes + kChunkSizeOffset);
  return header;
}

void FxpHeader::write(uint8_t* bytes) const {
  // Must come first: it supplies the name's padding and, as at most 27 characters are copied, its
  // final zero at offset 55.
  std::memset(bytes, 0, kSize);
  writeWord(bytes + kMagicOffset, magic);
  writeWord(bytes + kByteSizeOffset, 0);
  writeWord(bytes + kKindOffset, kind);
  writeWord(bytes + kFormatVersionOffset, formatVersion);
  writeWord(bytes + kPluginIdOffset, pluginId);
  writeWord(bytes + kProgramVersionOffset, programVersion);
  writeWord(bytes + kProgramCountOffset, programCount);
  std::memcpy(bytes + kNameOffset, name.data(), std::min(name.size(), kNameLength));
  writeWord(bytes + kChunkSizeOffset, chunkSize);
}
