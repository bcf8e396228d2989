/*
 * Shares one finished waveform set among all who ask for the same kind and sample rate. The cache
 * holds only weak references, so a set lives as long as its users do, and a request after the last
 * release builds it again.
 */
#include "engine/oscillators/WaveformStore.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct Cache {
  std::mutex mutex;
  std::map<std::pair<std::type_index, float>, std::weak_ptr<const WaveformSet>> sets;
  std::atomic<int64_t> builds{0};
};

Cache& cache() {
  static Cache instance;
  return instance;
}

}  // namespace

std::shared_ptr<const WaveformSet> WaveformStore::acquire(std::type_index kind, float sampleRate,
                                                          const Builder& build) {
  Cache& store = cache();
  // Held through the build, so two instances opening at once at one rate build it only once.
  std::lock_guard<std::mutex> guard(store.mutex);
  for (auto entry = store.sets.begin(); entry != store.sets.end();) {
    entry = entry->second.expired() ? store.sets.erase(entry) : std::next(entry);
  }
  const auto key = std::make_pair(kind, sampleRate);
  auto found = store.sets.find(key);
  if (found != store.sets.end()) {
    // The last owner can let go without taking the mutex, even after the sweep above, so lock may
    // still give null; the set is then rebuilt and replaces the entry.
    if (auto set = found->second.lock()) return set;
  }
  auto set = std::make_shared<WaveformSet>(sampleRate);
  set->beginBuild();
  if (build) build(*set);
  set->finishBuild();
  store.builds.fetch_add(1);
  std::shared_ptr<const WaveformSet> shared = std::move(set);
  store.sets[key] = shared;
  return shared;
}

int64_t WaveformStore::buildCount() {
  return cache().builds.load();
}
