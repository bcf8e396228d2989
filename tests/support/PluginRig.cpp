/*
 * Drives one plug-in instance as a host would. Note calls only queue events in pending_; render
 * sorts them, cuts the request into blocks and hands each block its events before processing it.
 * Queued frames are relative to the next render call, so render shifts whatever it leaves behind.
 */
#include "support/PluginRig.h"

#include <algorithm>

#include "plugin/OrbexPlugin.h"
#include "vst/AudioEffect.h"

namespace testsupport {

// A host that reports version 0 gets null and no object is made. Otherwise the new object is
// reachable only through the returned effect.
AEffect* inProcessEntry(audioMasterCallback host) {
  if (AudioEffect::hostVersion(host) == 0) return nullptr;
  return (new OrbexPlugin(host))->getAeffect();
}

PluginRig::PluginRig(RigOptions options) : options_(std::move(options)) {}

OrbexPlugin* PluginRig::object() const {
  // The cast below is meaningful only for a class built into this process, so an instance from a
  // loaded library gives null.
  if (!options_.libraryPath.empty() || !plugin_.effect()) return nullptr;
  return dynamic_cast<OrbexPlugin*>(static_cast<AudioEffect*>(plugin_.effect()->object));
}

bool PluginRig::load() {
  return options_.libraryPath.empty() ? plugin_.loadEntry(inProcessEntry)
                                      : plugin_.load(options_.libraryPath);
}

bool PluginRig::start() {
  if (!plugin_.isLoaded() && !load()) return false;
  plugin_.open();
  plugin_.setSampleRate(options_.sampleRate);
  plugin_.setBlockSize(options_.blockSize);
  plugin_.prepareBuffers(options_.blockSize);
  plugin_.resume();
  return true;
}

void PluginRig::noteOn(int32_t frame, int32_t note, int32_t velocity, int32_t channel) {
  midi(frame, static_cast<uint8_t>(0x90 | (channel & 0x0F)), static_cast<uint8_t>(note & 0x7F),
       static_cast<uint8_t>(velocity & 0x7F));
}

void PluginRig::noteOff(int32_t frame, int32_t note, int32_t channel) {
  midi(frame, static_cast<uint8_t>(0x80 | (channel & 0x0F)), static_cast<uint8_t>(note & 0x7F), 0);
}

void PluginRig::midi(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
  pending_.push_back({frame, status, data1, data2});
}

Rendered PluginRig::render(int32_t frames, float fill) {
  Rendered out;
  // start prepares the buffers but load alone does not, so a rig that was only loaded gets them
  // here.
  if (plugin_.bufferFrames() < options_.blockSize) plugin_.prepareBuffers(options_.blockSize);
  // Stable, so events queued for the same frame, such as a note-off and then a note-on, keep their
  // call order.
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const PendingEvent& a, const PendingEvent& b) { return a.frame < b.frame; });
  size_t next = 0;
  for (int32_t done = 0; done < frames;) {
    const int32_t block = std::min(options_.blockSize, frames - done);
    events_.clear();
    while (next < pending_.size() && pending_[next].frame < done + block) {
      const PendingEvent& event = pending_[next++];
      // Offsets are relative to the block: with 512-frame blocks, an event at 600 goes to the
      // second block at 88. Negative frames are played at 0.
      events_.addMidi(std::max(0, event.frame - done), event.status, event.data1, event.data2);
    }
    if (!events_.empty()) plugin_.processEvents(events_);
    plugin_.fillOutputs(fill);
    plugin_.processReplacing(block);
    for (int channel = 0; channel < 2; ++channel) {
      const float* samples = plugin_.output(channel);
      std::vector<float>& target = channel == 0 ? out.left : out.right;
      // An output without a buffer leaves its vector empty.
      if (samples) target.insert(target.end(), samples, samples + block);
    }
    done += block;
  }
  // Events beyond this render move on to the next one, counted from its start.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(next));
  // After a render of 1000 frames, an event at 1500 waits at 500.
  for (PendingEvent& event : pending_) event.frame -= frames;
  return out;
}

}  // namespace testsupport
