#pragma once
// RegistryStore is the design's registry facade; platform::SettingsStore is the file under it.
//
// The registry accessor: named values under the maker's key "software\quirtel", kept by the
// platform's settings store. Stateless: every call opens the store, does its work and lets go;
// nothing is cached, and the last writer of a value wins across instances and processes.
//
// Value names are compared without regard to ASCII case ("OrbexECS" and "orbexecs" are one
// value), as registry value names are. A value has one type: reading a number as a string or a
// string as a number fails.
//
// Hexadecimal records are byte strings stored as strings: each byte as two upper-case digits,
// high digit first, no separators (1048 bytes are 2096 digits). Reading takes at most 4095
// digits; a pair of digits gives one byte, any character but '0'-'9' and 'A'-'F' counts as 0
// (lower-case letters too), and an odd final digit is ignored.
//
// Thread: the user-interface thread or the host's call thread, never the audio thread (file I/O).
// Every failure is reported only through the result; callers keep their defaults.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RegistryStore {
 public:
  static constexpr int32_t kHexReadBufferSize = 4096;  // bytes, terminating zero included

  // Reads a string value of at most size - 1 characters into the buffer, terminated. Fails, and
  // leaves the buffer as it was, when the value is missing, is not a string, or does not fit.
  bool readString(const char* name, char* buffer, int32_t size) const;
  // Creates or replaces a string value.
  bool writeString(const char* name, const char* text) const;

  // Sets number to 0, then reads a 32-bit number value; fails when missing or not a number.
  bool readNumber(const char* name, int32_t& number) const;
  bool writeNumber(const char* name, int32_t number) const;

  // Reads the string value through a buffer of kHexReadBufferSize bytes and decodes it into
  // `bytes` (length / 2 bytes; an empty value gives none). Fails when the value is missing, is
  // too long for the buffer, or memory runs out; `bytes` is then left as it was.
  bool readHexRecord(const char* name, std::vector<uint8_t>& bytes) const;
  // Encodes `count` bytes and writes them as a string value.
  bool writeHexRecord(const char* name, const void* bytes, int32_t count) const;

  static std::string encodeHex(const void* bytes, size_t count);
  // Decodes the first `length` characters of `text` (stops early at a terminating zero).
  static std::vector<uint8_t> decodeHex(const char* text, size_t length);
};
