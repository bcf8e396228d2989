// Whether two existing paths name one file as the system sees it (links, other spellings and
// hard links included): the same device and file number.
#pragma once

#include <string>

enum class FileMatch { kSame, kDifferent, kNotBothThere };

FileMatch matchExistingFiles(const std::string& a, const std::string& b);
