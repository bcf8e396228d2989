#pragma once
// A stand-in for the editor: records the refreshes and page toggles the plug-in asks for.
// Announce it with plugin.setParameterEditor(&editor) and withdraw it before it goes.

#include <algorithm>
#include <mutex>
#include <vector>

#include "plugin/ParameterEditor.h"

namespace plugintest {

class RecordingEditor : public ParameterEditor {
 public:
  void onParameterChanged(int32_t tag) override {
    std::lock_guard<std::mutex> hold(mutex_);
    tags_.push_back(tag);
  }
  void requestFullRefresh() override {
    std::lock_guard<std::mutex> hold(mutex_);
    ++fullRefreshes_;
  }
  void togglePage() override {
    std::lock_guard<std::mutex> hold(mutex_);
    ++pageToggles_;
  }

  // The tags heard since the last clear, sorted.
  std::vector<int32_t> tags() const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<int32_t> sorted = tags_;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
  int fullRefreshes() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return fullRefreshes_;
  }
  int pageToggles() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return pageToggles_;
  }
  void clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    tags_.clear();
    fullRefreshes_ = pageToggles_ = 0;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int32_t> tags_;
  int fullRefreshes_ = 0;
  int pageToggles_ = 0;
};

}  // namespace plugintest
