/*
 * Chooses one reading for the whole string: bytes that have the form of UTF-8 pass unchanged,
 * otherwise each byte is converted as Latin-1.
 */
#include "gui/DisplayText.h"

#include <cstdint>

namespace {

bool isUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xe  ? 3
                          : (lead >> 3) == 0x1e ? 4
                                                : 0;
    // A sequence cut short by the end of the text also makes the string count as Latin-1.
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<uint8_t>(text[i + k]) & 0xc0) != 0x80) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string displayableUtf8(const std::string& text) {
  if (isUtf8(text)) return text;
  std::string utf8;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else if (byte < 0xa0) {
      utf8 += '?';
    } else {
      // Two bytes per character: 0xe9 becomes 0xc3 0xa9.
      utf8 += static_cast<char>(0xc0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3f));
    }
  }
  return utf8;
}
