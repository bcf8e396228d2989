#pragma once
// The header of an FXP program file of the chunk kind, as plug-ins and hosts exchange them: big-
// endian 32-bit words, then the program chunk (whose content only the plug-in reads).
//
//   offset  size  field
//     0       4   magic "CcnK"
//     4       4   byte size of the rest (Orbex writes 0; readers ignore it)
//     8       4   kind "FPCh" (a program held as one opaque chunk)
//    12       4   format version (1)
//    16       4   the unique id of the plug-in the program belongs to
//    20       4   the plug-in's program version (1)
//    24       4   number of programs (1)
//    28      28   program name, zero-padded: at most 27 characters
//    56       4   chunk size in bytes
//    60    size   the chunk
//
// This is the one description of the layout: the plug-in's loader and saver, the host's program
// reader and the tests all read and write it through FxpHeader.

#include <cstddef>
#include <cstdint>
#include <string>

// A four-character code as the header's big-endian word holds it.
constexpr uint32_t fxpFourCharCode(const char (&code)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

struct FxpHeader {
  static constexpr size_t kMagicOffset = 0;
  static constexpr size_t kByteSizeOffset = 4;
  static constexpr size_t kKindOffset = 8;
  static constexpr size_t kFormatVersionOffset = 12;
  static constexpr size_t kPluginIdOffset = 16;
  static constexpr size_t kProgramVersionOffset = 20;
  static constexpr size_t kProgramCountOffset = 24;
  static constexpr size_t kNameOffset = 28;
  static constexpr size_t kNameSize = 28;  // bytes, the last always zero
  static constexpr size_t kNameLength = kNameSize - 1;
  static constexpr size_t kChunkSizeOffset = 56;
  static constexpr size_t kSize = 60;  // where the chunk begins
  static_assert(kChunkSizeOffset == kNameOffset + kNameSize && kSize == kChunkSizeOffset + 4,
                "the chunk size word follows the name, and the chunk follows it");

  static constexpr uint32_t kMagic = fxpFourCharCode("CcnK");
  static constexpr uint32_t kChunkKind = fxpFourCharCode("FPCh");
  static constexpr uint32_t kFormatVersion = 1;

  static uint32_t readWord(const uint8_t* at);
  static void writeWord(uint8_t* at, uint32_t word);

  uint32_t magic = kMagic;
  uint32_t kind = kChunkKind;
  uint32_t formatVersion = kFormatVersion;
  uint32_t pluginId = 0;
  uint32_t programVersion = 1;
  uint32_t programCount = 1;
  std::string name;        // as stored, up to the first zero (at most kNameLength characters)
  uint32_t chunkSize = 0;  // as stored: a reader checks it against what it holds

  bool isChunkProgram() const { return magic == kMagic && kind == kChunkKind; }

  // Reads the kSize bytes at `bytes` (the caller makes sure there are that many).
  static FxpHeader read(const uint8_t* bytes);
  // Writes kSize bytes: the byte size word 0, the name cut to kNameLength and zero-padded.
  void write(uint8_t* bytes) const;
};
