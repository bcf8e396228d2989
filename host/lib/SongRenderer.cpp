/*
 * Renders by walking the song's sorted events once with a single cursor. For each block, run()
 * copies the events to the queue of every instance whose channel mask matches, playBlock() cuts
 * that queue into parts and adds the plug-in's output to the shared mix, and the finished mix goes
 * to the sink. The constructor fixes the length in frames, and the instances must be added before
 * run().
 */
#include "host/lib/SongRenderer.h"

#include <algorithm>
#include <cmath>

SongRenderer::SongRenderer(const MidiFile& song, double sampleRate, int blockSize,
                           double tailSeconds)
    : song(song),
      rate(sampleRate > 0.0 ? sampleRate : 44100.0),
      blockFrames(std::max(blockSize, 1)) {
  double seconds = song.lengthSeconds() + std::max(tailSeconds, 0.0);
  // Written as a negated comparison so that a NaN length is refused as well. The -1 is kept until
  // run(), which turns it into the error text.
  if (!(seconds <= kMaxRenderSeconds)) {
    total = -1;
    return;
  }
  // One frame more than the last event's, so an event at the very end still has a block.
  total = frameAt(song.lengthSeconds()) + 1 +
          static_cast<int64_t>(std::llround(std::max(tailSeconds, 0.0) * rate));
}

void SongRenderer::addInstance(VstPlugin* plugin, uint16_t channelMask) {
  if (plugin) instances.push_back(std::make_unique<Instance>(plugin, channelMask));
}

int SongRenderer::outputChannels() const {
  for (const auto& instance : instances)
    if (instance->plugin->numOutputs() >= 2) return 2;
  return 1;
}

// Rounds to the nearest frame, with negative times at frame 0. The constructor and run() both
// place events with it, so at 44100 Hz an event at 1 s lies on frame 44100 and, without a tail,
// the total is 44101.
int64_t SongRenderer::frameAt(double seconds) const {
  return static_cast<int64_t>(std::floor(std::max(seconds, 0.0) * rate + 0.5));
}

// Called for each part of a block, not just once per block, so the reported position matches the
// first frame the plug-in is about to produce.
void SongRenderer::reportPosition(int64_t frame) {
  double seconds = frame / rate;
  double ppq = song.ppqAt(seconds);
  const TimeSignatureChange& signature = song.timeSignatureAt(ppq);
  for (auto& instance : instances) {
    HostTime& time = instance->plugin->host().time;
    time.sampleRate = rate;
    time.samplePos = static_cast<double>(frame);
    time.ppqPos = ppq;
    time.tempo = song.tempoAt(seconds);
    time.barStartPos = song.barStartAt(ppq);
    time.timeSigNumerator = signature.numerator;
    time.timeSigDenominator = signature.denominator;
    time.playing = true;
  }
}

bool SongRenderer::run(const std::function<bool(const float*, size_t)>& sink,
                       const std::function<void(int64_t, int64_t)>& progress) {
  errorText.clear();
  peakLevel = 0.0f;
  sent = 0;
  refused = 0;
  if (total < 0) {
    errorText = "the song is too long to render (more than " +
                std::to_string(static_cast<int>(kMaxRenderSeconds)) + " seconds)";
    return false;
  }
  if (instances.empty()) {
    errorText = "no plug-in to render with";
    return false;
  }
  for (auto& instance : instances) {
    if (instance->plugin->bufferFrames() < blockFrames)
      instance->plugin->prepareBuffers(blockFrames);
  }
  const int channels = outputChannels();
  mix.assign(static_cast<size_t>(blockFrames) * channels, 0.0f);
  const std::vector<MidiEvent>& events = song.events();
  size_t next = 0;

  for (int64_t start = 0; start < total; start += blockFrames) {
    // The last block may be short: 44101 frames in blocks of 512 make 86 full blocks and one of
    // 69.
    const int frames = static_cast<int>(std::min<int64_t>(blockFrames, total - start));
    for (auto& instance : instances) instance->block.clear();
    // Relies on the events being sorted by time: the first one beyond this block ends the search
    // and waits for a later block.
    while (next < events.size()) {
      const MidiEvent& event = events[next];
      int64_t frame = frameAt(event.seconds);
      if (frame >= start + frames) break;
      int delta = static_cast<int>(std::max<int64_t>(frame - start, 0));
      for (auto& instance : instances)
        if (instance->channelMask & (1u << event.channel()))
          instance->block.push_back({delta, event.status, event.data1, event.data2});
      ++next;
    }

    // playBlock adds to the mix, so the previous block has to be cleared first.
    std::fill(mix.begin(), mix.end(), 0.0f);
    for (auto& instance : instances) {
      playBlock(*instance, start, frames, channels);
      if (callIdle) instance->plugin->idle();
    }
    for (size_t i = 0; i < static_cast<size_t>(frames) * channels; ++i)
      peakLevel = std::max(peakLevel, std::fabs(mix[i]));
    if (!sink(mix.data(), static_cast<size_t>(frames))) {
      errorText = "the render was stopped";
      return false;
    }
    if (progress) progress(start + frames, total);
  }
  return true;
}

void SongRenderer::playBlock(Instance& instance, int64_t start, int frames, int channels) {
  VstPlugin& plugin = *instance.plugin;
  const std::vector<BlockEvent>& block = instance.block;
  size_t first = 0;
  for (int from = 0; from < frames;) {
    // With the queue in frame order, this means more than kMaxEventsPerCall events share the frame
    // `from`. Without trimming them, `to` would equal `from` and the loop would never advance.
    if (block.size() - first > kMaxEventsPerCall && block[first + kMaxEventsPerCall].frame == from)
      refuseExcessAt(instance, first);
    // The part ends at the frame of the first event that does not fit (or with the block); the
    // events of that frame all go to the next part.
    size_t last = std::min(block.size(), first + kMaxEventsPerCall);
    // For example, if the 4097th waiting event is at frame 300, this part ends before frame 300,
    // and the events already counted in for that frame are handed back by the next line.
    const int to = last < block.size() ? block[last].frame : frames;
    while (last > first && block[last - 1].frame == to) --last;
    reportPosition(start + from);
    instance.events.clear();
    // Offsets count from the start of the part, since the plug-in sees each part as a process call
    // of its own.
    for (size_t e = first; e < last; ++e)
      instance.events.addMidi(block[e].frame - from, block[e].status, block[e].data1,
                              block[e].data2);
    sent += static_cast<int64_t>(last - first);
    if (!instance.events.empty()) plugin.processEvents(instance.events);
    plugin.processReplacing(to - from);
    const int outputs = plugin.numOutputs();
    // A mono plug-in in a stereo mix feeds its one output to both sides; outputs past the second
    // are not mixed.
    for (int c = 0; c < channels && outputs > 0; ++c) {
      const float* source = plugin.output(std::min(c, outputs - 1));
      if (!source) continue;
      for (int i = 0; i < to - from; ++i)
        mix[static_cast<size_t>(from + i) * channels + c] += source[i];
    }
    first = last;
    from = to;
  }
}

// Works in two passes: the first counts the events that have priority, the second compacts the
// list in place. A note-on with velocity 0 ends a note and so has priority. With 3000 note-ons and
// 2000 other events on the frame, the note-ons get 4096 - 2000 = 2096 places and 904 are refused.
void SongRenderer::refuseExcessAt(Instance& instance, size_t first) {
  std::vector<BlockEvent>& block = instance.block;
  const int frame = block[first].frame;
  size_t end = first;
  size_t kept = 0;
  while (end < block.size() && block[end].frame == frame) {
    const BlockEvent& event = block[end];
    if ((event.status & 0xf0) != 0x90 || event.data2 == 0) ++kept;
    ++end;
  }
  // Room left for note-ons after every other event of the frame (the earliest ones keep it).
  size_t noteOnRoom = kept < kMaxEventsPerCall ? kMaxEventsPerCall - kept : 0;
  // The other events are limited too, for a frame where they alone exceed the maximum; the
  // note-ons then get no room at all.
  size_t otherRoom = kMaxEventsPerCall;
  size_t write = first;
  for (size_t e = first; e < end; ++e) {
    const BlockEvent& event = block[e];
    const bool noteOn = (event.status & 0xf0) == 0x90 && event.data2 != 0;
    size_t& room = noteOn ? noteOnRoom : otherRoom;
    if (room == 0) {
      ++refused;
      continue;
    }
    --room;
    // `write` never passes `e`, so no event is overwritten before it has been read.
    block[write++] = event;
  }
  block.erase(block.begin() + static_cast<std::ptrdiff_t>(write),
              block.begin() + static_cast<std::ptrdiff_t>(end));
}
