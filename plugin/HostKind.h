#pragma once
// Hosts recognised by the beginning of their product string (case-sensitive). 0 = unknown: the
// output layout is never adapted to the host.

#include <cstdint>

namespace HostKind {
constexpr int32_t kUnknown = 0;
constexpr int32_t kLogic = 1;
constexpr int32_t kOrion = 3;
constexpr int32_t kLive = 4;
constexpr int32_t kFruity = 5;
constexpr int32_t kMakingWaves = 7;
constexpr int32_t kMultitrackStudio = 8;
constexpr int32_t kSingerSongWriter = 9;
constexpr int32_t kCakewalk = 10;

// The kind for a product string; kUnknown when none matches or the text is null.
int32_t fromProductString(const char* product);
}  // namespace HostKind
