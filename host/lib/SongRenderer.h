// Plays a MidiFile through one or more plug-in instances, block by block, the way a sequencer
// does on export: before each block every instance's host reports the song position (sample
// position, quarter notes, bar start, tempo and time signature from the tempo map, transport
// playing); the block's MIDI events go to effProcessEvents with their sample offsets inside the
// block; then processReplacing runs and the instances' outputs are summed into a stereo (or
// mono) mix. After the song a release tail of silence-in, sound-out frames follows.
//
// The caller prepares each instance (load, open, sample rate, block size, programs, resume)
// and closes it afterwards. Every block runs on the calling thread, which acts as the host's
// audio thread; with callIdle set the host's idle call follows each block, as a host's
// user-interface timer would (set canDo "supplyIdle" in the hosts to say so).
//
// A block never hands a plug-in more than kMaxEventsPerCall events: a denser block is played in
// parts, each cut where the next event would not fit. Only when one sample frame alone carries
// more than that are events refused there, note-ons first (the events that end notes are kept);
// eventsRefused() counts them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/lib/MidiFile.h"
#include "host/lib/VstEventList.h"
#include "host/lib/VstPlugin.h"

class SongRenderer {
 public:
  // Songs (plus tail) longer than this are refused: a file's tick and tempo words can claim
  // days of music, and the render would run as long.
  static constexpr double kMaxRenderSeconds = 7200.0;
  // Events of one processEvents call: what Orbex's event queue takes in a block without refusing
  // a note-on.
  static constexpr size_t kMaxEventsPerCall = 4096;

  // rate in Hz (> 0), blockSize in frames (> 0), tailSeconds >= 0.
  SongRenderer(const MidiFile& song, double sampleRate, int blockSize, double tailSeconds);

  // plugin gets the events of the MIDI channels (0..15) whose bits are set in channelMask.
  void addInstance(VstPlugin* plugin, uint16_t channelMask = 0xffff);
  bool callIdle = true;

  // 1 or 2: 2 when any instance has two or more outputs.
  int outputChannels() const;
  int64_t totalFrames() const { return total; }
  double totalSeconds() const { return total / rate; }
  // Frame of the first sample of a song time (seconds), as events are placed.
  int64_t frameAt(double seconds) const;

  // Renders everything. sink receives each block interleaved (frames × outputChannels()) and
  // answers false to stop (run then answers false). progress, when set, hears (frames done,
  // total) after each block. False with error() on a refused song or a stopped render.
  bool run(const std::function<bool(const float*, size_t)>& sink,
           const std::function<void(int64_t, int64_t)>& progress = {});

  float peak() const { return peakLevel; }  // largest absolute sample of the mix
  int64_t eventsSent() const { return sent; }
  int64_t eventsRefused() const { return refused; }
  const std::string& error() const { return errorText; }

 private:
  struct BlockEvent {
    int frame;  // within the block
    uint8_t status, data1, data2;
  };
  struct Instance {
    VstPlugin* plugin;
    uint16_t channelMask;
    std::vector<BlockEvent> block;  // this instance's events of the current block, in order
    VstEventList events;
    Instance(VstPlugin* p, uint16_t mask) : plugin(p), channelMask(mask), events(512) {}
  };
  void reportPosition(int64_t frame);
  // The instance's events of the block starting at `start`, played in parts, added to the mix.
  void playBlock(Instance& instance, int64_t start, int frames, int channels);
  // Refuses events at the part's first frame beyond the limit, note-ons first; the block's list
  // keeps the rest in order.
  void refuseExcessAt(Instance& instance, size_t first);

  const MidiFile& song;
  double rate;
  int blockFrames;
  int64_t total = 0;
  std::vector<std::unique_ptr<Instance>> instances;
  float peakLevel = 0.0f;
  int64_t sent = 0;
  int64_t refused = 0;
  std::vector<float> mix;
  std::string errorText;
};
