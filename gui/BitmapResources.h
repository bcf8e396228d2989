#pragma once
// The pictures embedded in the library at build time from resources/: "skin-<id>.png" at 1x
// and, where drawn, "skin-<id>@2x.png" at 2x (twice the width and height).

#include <cstddef>
#include <cstdint>

struct EmbeddedPicture {
  const uint8_t* data = nullptr;  // null: no such picture
  size_t size = 0;
};

// Scale 1 or 2; anything else finds nothing.
EmbeddedPicture findEmbeddedPicture(int32_t resourceId, int32_t scale);
