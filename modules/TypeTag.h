#pragma once
// Four-character type tags as 32-bit numbers, the first character in the most significant byte.

#include <cstdint>

constexpr uint32_t typeTag(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

static_assert(typeTag("ECS1") == 0x45435331u, "tags read most significant first");
