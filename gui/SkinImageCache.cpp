/*
 * Serves decoded pictures from a map shared by the whole process, decoding an embedded picture the
 * first time its key is asked for.
 */
#include "gui/SkinImageCache.h"

#include "gui/BitmapResources.h"

SkinImageCache& SkinImageCache::instance() {
  static SkinImageCache cache;
  return cache;
}

std::shared_ptr<const SkinImage> SkinImageCache::find(int32_t resourceId, int32_t resolution) {
  // Held during the decode as well, so two threads wanting the same new picture decode it once.
  std::lock_guard<std::mutex> lock(mutex_);
  const auto key = std::make_pair(resourceId, resolution);
  auto found = images_.find(key);
  if (found != images_.end()) return found->second;
  const EmbeddedPicture picture = findEmbeddedPicture(resourceId, resolution);
  std::shared_ptr<const SkinImage> image =
      picture.data ? decodePng(picture.data, picture.size) : nullptr;
  images_.emplace(key, image);
  return image;
}
