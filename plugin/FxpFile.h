#pragma once
// FXP program files, the program-chunk variant: the header of vst/FxpHeader.h, then the program
// chunk (little-endian module records, see ProgramChunks). Of the header a load reads only the
// plug-in id (which must be an accepted identifier) and the chunk size (1 .. kMaxChunkSize); a
// save writes format version, program version and program count 1.
//
// A size word is checked before anything is allocated for it: a chunk never exceeds the bank
// area that holds it, so a larger (or negative) size is refused, and a file shorter than its
// size word is refused after a bounded read.
//
// Threads: the user-interface thread (file I/O). No state.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vst/FxpHeader.h"

class FxpFile {
 public:
  static constexpr int32_t kHeaderSize = FxpHeader::kSize;
  static constexpr int32_t kNameLength = FxpHeader::kNameLength;  // characters
  static constexpr int32_t kMaxChunkSize = 512000;                // bytes, the bank area

  enum class Result {
    Ok,
    CannotOpen,    // missing, not a regular file, or unreadable
    Truncated,     // shorter than the header or than its chunk size
    ForeignId,     // identifier not in the list
    BadChunkSize,  // 0 or less, or beyond kMaxChunkSize
  };

  // True when `id` equals an item of `identifierList` ("QRTP,QRTQ,QRTL": four-character items
  // separated by one character) with its first character in the most or in the least
  // significant byte. The scan ends at an item shorter than four characters.
  static bool isAcceptedId(const char* identifierList, uint32_t id);

  // The 60 header bytes for a chunk of `chunkSize` bytes. `name` is cut to 27 characters.
  static void writeHeader(uint8_t* header, uint32_t uniqueId, const char* name, int32_t chunkSize);

  // Writes header and chunk; false when the file cannot be made or not every byte was written.
  static bool save(const char* path, uint32_t uniqueId, const char* name, const uint8_t* chunk,
                   int32_t chunkSize);

  // Reads the chunk of the file at `path` into `chunk` (exactly its size). On any result but Ok
  // `chunk` is left empty.
  static Result load(const char* path, const char* identifierList, std::vector<uint8_t>& chunk);

  // The same for a whole file held in memory.
  static Result parse(const uint8_t* bytes, size_t size, const char* identifierList,
                      std::vector<uint8_t>& chunk);

  static uint32_t getBigEndian(const uint8_t* at) { return FxpHeader::readWord(at); }
  static void putBigEndian(uint8_t* at, uint32_t word) { FxpHeader::writeWord(at, word); }

 private:
  static Result checkHeader(const uint8_t* header, const char* identifierList, int32_t& size);
};
