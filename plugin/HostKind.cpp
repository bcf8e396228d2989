#include "plugin/HostKind.h"

#include <cstring>

namespace HostKind {
namespace {
struct KnownHost {
  const char* prefix;
  int32_t kind;
};
constexpr KnownHost kKnownHosts[] = {
    {"Logic", kLogic},
    {"Orion", kOrion},
    {"Live", kLive},
    {"Fruity", kFruity},
    {"Making Waves", kMakingWaves},
    {"MultitrackStudio", kMultitrackStudio},
    {"SingerSongWriter", kSingerSongWriter},
    {"Cakewalk", kCakewalk},
};
}  // namespace

int32_t fromProductString(const char* product) {
  if (!product) return kUnknown;
  int32_t kind = kUnknown;
  // Every prefix is tried and the last match decides; the prefixes do not overlap.
  for (const KnownHost& host : kKnownHosts)
    if (std::strncmp(product, host.prefix, std::strlen(host.prefix)) == 0) kind = host.kind;
  return kind;
}
}  // namespace HostKind
