// The plug-in's side of the audio cycle (AudioCycle): the host's calls forwarded, and what the
// cycle asks of the object around it. Audio thread (updateReady on either thread).
#include "plugin/HostKind.h"
#include "plugin/PluginBase.h"

void PluginBase::processReplacing(float** /*inputs*/, float** outputs, VstInt32 frames) {
  cycle_.processReplacing(outputs, frames);
}

void PluginBase::process(float** /*inputs*/, float** outputs, VstInt32 frames) {
  cycle_.process(outputs, frames);
}

void PluginBase::updateReady() {
  cycle_.updateReady(setupValid_ && instrumentsPresent());
}

bool PluginBase::instrumentsPresent() const {
  bool present = instruments_ != nullptr;
  for (int32_t i = 0; present && i < setup_.instrumentCount; ++i)
    present = instruments_[i] != nullptr;
  return present;
}

bool PluginBase::adaptsOutputLayout() {
  return hostKind_.load() != HostKind::kUnknown;
}

InstrumentEngine* PluginBase::engine(int32_t index) {
  return instruments_ && index >= 0 && index < setup_.instrumentCount ? instruments_[index]
                                                                      : nullptr;
}

bool PluginBase::hostIdleRecent(uint32_t now) {
  return hostSuppliesIdle_.load() && now - lastIdleTime_.load() <= kHostIdleQuietMilliseconds;
}
