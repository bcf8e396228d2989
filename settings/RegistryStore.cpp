/*
 * Keeps texts, numbers and byte records under names in the platform's settings store. Each access
 * creates its own platform::SettingsStore, so no store object outlives the call. Byte records take
 * the text path: encodeHex feeds writeString and readString feeds decodeHex, so whatever limits a
 * text limits a record too.
 */
#include "settings/RegistryStore.h"

#include <cstring>
#include <new>

#include "platform/SettingsStore.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // anything else counts as 0
}

}  // namespace

bool RegistryStore::readString(const char* name, char* buffer, int32_t size) const {
  if (!name || !buffer || size <= 0) return false;
  std::string text;
  if (!platform::SettingsStore().readString(name, text)) return false;
  // Stored with its terminating zero: the value needs length + 1 bytes of room.
  if (text.size() + 1 > static_cast<size_t>(size)) return false;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

bool RegistryStore::writeString(const char* name, const char* text) const {
  if (!name || !text) return false;
  return platform::SettingsStore().writeString(name, text);
}

bool RegistryStore::readNumber(const char* name, int32_t& number) const {
  // Cleared first, so a null name still leaves the caller a defined 0.
  number = 0;
  if (!name) return false;
  return platform::SettingsStore().readNumber(name, number);
}

bool RegistryStore::writeNumber(const char* name, int32_t number) const {
  if (!name) return false;
  return platform::SettingsStore().writeNumber(name, number);
}

bool RegistryStore::readHexRecord(const char* name, std::vector<uint8_t>& bytes) const {
  try {
    std::vector<char> text(kHexReadBufferSize);
    // A value that does not fit kHexReadBufferSize with its terminating zero fails as a whole, and
    // the caller's bytes stay as they were.
    if (!readString(name, text.data(), kHexReadBufferSize)) return false;
    bytes = decodeHex(text.data(), std::strlen(text.data()));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool RegistryStore::writeHexRecord(const char* name, const void* bytes, int32_t count) const {
  // A null pointer is accepted only with a count of 0, which stores an empty text.
  if (!name || count < 0 || (count > 0 && !bytes)) return false;
  try {
    return writeString(name, encodeHex(bytes, static_cast<size_t>(count)).c_str());
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::string RegistryStore::encodeHex(const void* bytes, size_t count) {
  const uint8_t* data = static_cast<const uint8_t*>(bytes);
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    // High half first: the byte 60 gives 60 >> 4 = 3 and 60 & 15 = 12, so the text is "3C".
    text += kHexDigits[data[i] >> 4];
    text += kHexDigits[data[i] & 15];
  }
  return text;
}

std::vector<uint8_t> RegistryStore::decodeHex(const char* text, size_t length) {
  if (!text) return {};
  // Digits end at the first zero byte, even when the given length reaches further.
  length = strnlen(text, length);
  std::vector<uint8_t> bytes(length / 2);  // an odd final digit is ignored
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(digitValue(text[2 * i]) * 16 + digitValue(text[2 * i + 1]));
  return bytes;
}
