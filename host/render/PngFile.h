// A picture written as a PNG file, through a temporary file in the same folder that is renamed
// at the end (so the rename stays on one file system and a failed run leaves no torn picture).
#pragma once

#include <cstdint>
#include <string>

// pixels: width × height ARGB32 words, premultiplied by alpha, row after row. On failure, error
// holds one line.
bool writePngFile(const uint32_t* pixels, int width, int height, const std::string& path,
                  std::string& error);
