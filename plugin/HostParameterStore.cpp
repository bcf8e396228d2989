#include "plugin/HostParameterStore.h"

#include <algorithm>
#include <new>

bool HostParameterStore::make(int32_t size) {
  size_ = std::clamp(size, 0, kMaxSize - 1);
  entries_.reset(new (std::nothrow) HostParamEntry[size_]());
  links_.reset(new (std::nothrow) HostParamLinks[size_]());
  return made();
}

void HostParameterStore::drop() {
  entries_.reset();
  links_.reset();
}

void HostParameterStore::install(const HostParamEntry* entries, int32_t count) {
  if (!made() || !entries) return;
  const int32_t installed = std::min(count, size_);
  for (int32_t k = 0; k < installed; ++k) entries_[k] = entries[k];
  for (int32_t k = 0; k < size_; ++k) {
    links_[k] = HostParamLinks();
    pending_[k].store(false);
  }
  for (int32_t k = 0; k < installed; ++k) {
    const HostParamEntry& entry = entries_[k];
    if (!entry.module) continue;
    for (int32_t other = 0; other < installed; ++other) {
      const HostParamEntry& twin = entries_[other];
      if (other != k && twin.module == entry.module && twin.parameter == entry.parameter &&
          twin.instrument == entry.instrument)
        addLink(k, other);
    }
  }
}

void HostParameterStore::addLink(int32_t entry, int32_t linked) {
  if (!links_ || entry < 0 || entry >= size_ || linked < 0) return;
  int32_t* list = links_[entry].entries;
  for (int32_t i = 0; i < HostParamEntry::kMaxLinks; ++i) {
    if (list[i] == linked) return;
    if (list[i] < 0) {
      list[i] = linked;
      return;
    }
  }
}

const HostParamEntry* HostParameterStore::entry(int32_t index) const {
  return entries_ && index >= 0 && index < size_ ? &entries_[index] : nullptr;
}

const HostParamLinks* HostParameterStore::links(int32_t index) const {
  return links_ && index >= 0 && index < size_ ? &links_[index] : nullptr;
}

bool HostParameterStore::deferPosition(int32_t index, float position) {
  positions_[index].store(position);
  return !pending_[index].exchange(true);
}

bool HostParameterStore::waitingPosition(int32_t index, float& position) const {
  if (!pending_[index].load()) return false;
  position = positions_[index].load();
  return true;
}

bool HostParameterStore::takeDeferred(int32_t index, float& position) {
  if (!pending_[index].exchange(false)) return false;
  position = positions_[index].load();
  return true;
}
