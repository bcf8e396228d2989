#pragma once
// The decoded skin pictures of the process, one per resource id and resolution, decoded on first
// use and kept for the process's life. Several plug-in instances share it, and a host may run
// their editors on different user-interface threads, so lookups are guarded.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "gui/SkinImage.h"

class SkinImageCache {
 public:
  static SkinImageCache& instance();

  // The picture of the id at resolution 1 or 2; null when it is missing or does not decode
  // (a failed decode is remembered too, so it is tried once).
  std::shared_ptr<const SkinImage> find(int32_t resourceId, int32_t resolution);

 private:
  std::mutex mutex_;
  std::map<std::pair<int32_t, int32_t>, std::shared_ptr<const SkinImage>> images_;
};
