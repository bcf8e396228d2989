// Bytes as a hexadecimal record string: decoding must never crash or read past the text, and
// must give length / 2 bytes that encode back to the recognised digits.
#include <cstdint>
#include <cstring>
#include <string>

#include "settings/RegistryStore.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly `size` bytes on the heap, no terminator, so a read past the end is caught.
  char* text = new char[size ? size : 1];
  if (size) std::memcpy(text, data, size);
  std::vector<uint8_t> bytes = RegistryStore::decodeHex(text, size);
  size_t length = strnlen(text, size);
  check(bytes.size() == length / 2);

  // Every recognised digit survives a round trip; anything else became '0'.
  std::string encoded = RegistryStore::encodeHex(bytes.data(), bytes.size());
  check(encoded.size() == bytes.size() * 2);
  for (size_t i = 0; i < encoded.size(); ++i) {
    char c = text[i];
    bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    check(encoded[i] == (digit ? c : '0'));
  }
  check(RegistryStore::decodeHex(encoded.c_str(), encoded.size()) == bytes);
  delete[] text;
  return 0;
}
