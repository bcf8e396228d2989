#pragma once
// Texts reach the canvas as bytes: UTF-8 from the plug-in's own tables, but names read from
// program files are often 8-bit Latin-1. Backends draw UTF-8 only.

#include <string>

// The text as valid UTF-8: a valid UTF-8 string as it is; otherwise each byte read as Latin-1,
// its control codes (0x80 .. 0x9f) as a question mark.
std::string displayableUtf8(const std::string& text);
