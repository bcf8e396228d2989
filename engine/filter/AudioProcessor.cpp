/*
 * Runs the effect while active, then spends a sample countdown block by block.
 */
#include "engine/filter/AudioProcessor.h"

bool AudioProcessor::processWithTail(bool active, int32_t samples) {
  if (active) {
    running_ = true;
    process(samples);
    return true;
  }
  // Only the first inactive call loads the countdown: 0.05 s at 44100 Hz gives 2205 samples.
  if (running_) tailRemaining_ = static_cast<int32_t>(tailTime() * sampleRate_);
  bool sounded = false;
  if (tailRemaining_ > 0) {
    process(samples);
    tailRemaining_ -= samples;
    sounded = true;
  }
  running_ = false;
  return sounded;
}
