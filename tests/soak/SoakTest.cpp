// The soak: for SOAK_SECONDS (3 when unset, so the normal suite runs a short one) the two host
// threads drive one Orbex instance through the VST 2 binary interface with random traffic.
// The audio thread sends random MIDI (notes, controllers, pitch bend, aftertouch, program and
// bank changes, all-notes-off) and renders blocks of random size; the user-interface thread sets
// parameters (odd values too), changes programs, takes and restores program and bank chunks
// (damaged copies too), asks for names and displays, and calls idle. Every output sample must
// be finite. Built with ThreadSanitizer (make soak) this is also the long race test.
//
// The traffic comes from a seeded generator; the seed is printed, and SOAK_SEED=<seed> repeats
// the same traffic (the threads' interleaving still varies from run to run).
//
// The host supplies idle, as the Linux hosts do; the plug-in's own idle worker still runs when
// those calls pause for a second, as they do while a long load holds the user-interface thread.
// SOAK_PLUGIN_IDLE=1 makes a host that never supplies idle, so the worker does all idle work.
//
// The manual clock turns the plug-in's waits into yields and moves on with the traffic, so the
// one-second program guard after a chunk and idle work run by the audio cycle still happen.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/lib/VstEventList.h"
#include "platform/ManualClock.h"
#include "platform/MessageDialog.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

constexpr int32_t kMaxBlock = 512;
constexpr int32_t kVisibleParams = 60;
constexpr int kKeptChunks = 8;
constexpr int kStartingChunks = 2;
constexpr float kSounding = 1e-4f;  // a block louder than -80 dBFS counts as sounding
// The user-interface thread makes at most this many host calls per rendered block, however fast
// either side runs in a given build: without a bound it would restore chunks (and so hold the
// audio cycle off) far more often than any host does.
constexpr int64_t kCallsPerBlock = 1;
constexpr auto kInterfacePause = std::chrono::microseconds(20);

double soakSeconds() {
  const char* text = std::getenv("SOAK_SECONDS");
  const double seconds = text ? std::atof(text) : 0.0;
  return seconds > 0.0 ? seconds : 3.0;
}

uint64_t soakSeed() {
  if (const char* text = std::getenv("SOAK_SEED")) return std::strtoull(text, nullptr, 10);
  return std::random_device{}() ^
         static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Load errors from damaged chunks are expected: counted, never shown.
struct CountingBoxes : platform::MessageDialog {
  Answer present(const std::string&, const std::string&, Kind kind) override {
    ++shown;
    return kind == Kind::YesNo ? Answer::No : Answer::Ok;
  }
  std::atomic<int64_t> shown{0};
};

struct AudioReport {
  int64_t blocks = 0;
  int64_t frames = 0;
  int64_t events = 0;
  int64_t soundingBlocks = 0;
  int64_t nonFinite = 0;
  int64_t firstNonFiniteBlock = -1;
  float peak = 0.0f;
};

// The audio thread's side: a block's worth of random MIDI, then the block.
class AudioTraffic {
 public:
  AudioTraffic(VstPlugin& plugin, uint64_t seed, std::atomic<int64_t>& blocks)
      : plugin_(plugin), random_(seed), blocks_(blocks) {}

  AudioReport runUntil(std::chrono::steady_clock::time_point end) {
    AudioReport report;
    VstEventList events(16);
    while (std::chrono::steady_clock::now() < end) {
      const int32_t frames = blockSize();
      events.clear();
      const int count = pick(0, 4);
      for (int n = 0; n < count; ++n) addEvent(events, frames);
      report.events += count;
      plugin_.processEvents(events);
      plugin_.processReplacing(frames);
      float blockPeak = 0.0f;
      for (int channel = 0; channel < 2; ++channel) {
        const float* out = plugin_.output(channel);
        for (int32_t i = 0; i < frames; ++i) {
          if (std::isfinite(out[i])) {
            blockPeak = std::max(blockPeak, std::fabs(out[i]));
          } else {
            if (report.firstNonFiniteBlock < 0) report.firstNonFiniteBlock = report.blocks;
            ++report.nonFinite;
          }
        }
      }
      if (blockPeak > kSounding) ++report.soundingBlocks;
      report.peak = std::max(report.peak, blockPeak);
      report.frames += frames;
      blocks_.store(++report.blocks);
    }
    return report;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Mostly the host's usual block, sometimes any size down to a single frame or none.
  int32_t blockSize() {
    const int kind = pick(0, 9);
    if (kind < 6) return kMaxBlock;
    if (kind < 9) return pick(1, kMaxBlock);
    return pick(0, 1);
  }

  void addEvent(VstEventList& events, int32_t frames) {
    const int offset = frames > 0 ? pick(0, frames - 1) : 0;
    // Channel 1 mostly, so the notes are heard; other channels test the filter.
    const uint8_t channel = static_cast<uint8_t>(pick(0, 9) < 8 ? 0 : pick(1, 15));
    const int kind = pick(0, 99);
    if (kind < 40) {
      const int note = pick(24, 108);
      events.noteOn(offset, channel, note, pick(1, 127));
      held_.push_back(note);
      if (held_.size() > 32) held_.pop_front();
    } else if (kind < 70) {
      if (held_.empty()) return;
      events.noteOff(offset, channel, held_.front(), pick(0, 127));
      held_.pop_front();
    } else if (kind < 82) {
      static const uint8_t kControllers[] = {1, 2, 7, 10, 11, 64, 65, 71, 74, 5, 84, 0, 32, 99};
      const uint8_t controller =
          pick(0, 9) == 0 ? static_cast<uint8_t>(pick(0, 127)) : kControllers[pick(0, 13)];
      midi(events, offset, 0xB0 | channel, controller, static_cast<uint8_t>(pick(0, 127)));
    } else if (kind < 90) {
      midi(events, offset, 0xE0 | channel, static_cast<uint8_t>(pick(0, 127)),
           static_cast<uint8_t>(pick(0, 127)));
    } else if (kind < 95) {
      const bool poly = pick(0, 1) == 0;
      midi(events, offset, (poly ? 0xA0 : 0xD0) | channel, static_cast<uint8_t>(pick(0, 127)),
           static_cast<uint8_t>(pick(0, 127)));
    } else if (kind < 99) {
      midi(events, offset, 0xB0 | channel, static_cast<uint8_t>(pick(120, 127)), 0);
    } else {
      midi(events, offset, 0xC0 | channel, static_cast<uint8_t>(pick(0, 127)), 0);
    }
  }

  static void midi(VstEventList& events, int offset, int status, uint8_t data1, uint8_t data2) {
    events.addMidi(offset, static_cast<uint8_t>(status), data1, data2);
  }

  VstPlugin& plugin_;
  std::mt19937_64 random_;
  std::atomic<int64_t>& blocks_;
  std::deque<int> held_;
};

struct InterfaceReport {
  int64_t operations = 0;
  int64_t chunksTaken = 0;
  int64_t chunksRestored = 0;
  int64_t damagedRestored = 0;
};

// The user-interface thread's side: one random host call at a time, the clock moved on a
// little after each.
class InterfaceTraffic {
 public:
  InterfaceTraffic(VstPlugin& plugin, platform::ManualClock& clock, uint64_t seed,
                   const std::atomic<int64_t>& blocks)
      : plugin_(plugin), clock_(clock), random_(seed), blocks_(blocks) {
    // The starting bank and program stay among the kept chunks for good: a damaged chunk may
    // leave the instrument muted or silent, and every chunk taken after it would keep it so.
    for (bool isPreset : {false, true}) kept_.push_back(Kept{plugin_.getChunk(isPreset), isPreset});
  }

  InterfaceReport runWhile(const std::atomic<bool>& running) {
    InterfaceReport report;
    while (running.load()) {
      if (report.operations >= kCallsPerBlock * blocks_.load()) {
        std::this_thread::sleep_for(kInterfacePause);
        continue;
      }
      step(report);
      ++report.operations;
      clock_.advance(static_cast<uint32_t>(pick(0, 5)));
    }
    return report;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Weights per thousand calls. Chunk restores hold the audio cycle off while they load, so
  // they are a small share: the audio thread still renders most of its blocks.
  void step(InterfaceReport& report) {
    const int kind = pick(0, 999);
    if (kind < 500) {
      // Anywhere in 0..1, and a little outside it as careless hosts send.
      const float value = std::uniform_real_distribution<float>(-0.25f, 1.25f)(random_);
      plugin_.setParameter(pick(0, kVisibleParams - 1), value);
    } else if (kind < 700) {
      plugin_.idle();
    } else if (kind < 900) {
      const int32_t index = pick(0, kVisibleParams - 1);
      plugin_.parameterDisplay(index);
      plugin_.getParameter(index);
    } else if (kind < 920) {
      plugin_.setProgram(pick(0, 9) == 0 ? pick(-2, 200) : pick(0, 127));
    } else if (kind < 950) {
      plugin_.programNameIndexed(pick(0, 127));
      plugin_.setProgramName("Soak " + std::to_string(pick(0, 999)));
    } else if (kind < 980) {
      const bool isPreset = pick(0, 3) != 0;
      std::vector<uint8_t> chunk = plugin_.getChunk(isPreset);
      if (chunk.empty()) return;
      ++report.chunksTaken;
      if (kept_.size() == kKeptChunks)
        kept_.erase(kept_.begin() + pick(kStartingChunks, kKeptChunks - 1));
      kept_.push_back(Kept{std::move(chunk), isPreset});
    } else if (kind < 995) {
      const Kept& kept = kept_[static_cast<size_t>(pick(0, static_cast<int>(kept_.size()) - 1))];
      plugin_.setChunk(kept.bytes, kept.isPreset);
      ++report.chunksRestored;
    } else {
      const Kept& kept = kept_[static_cast<size_t>(pick(0, static_cast<int>(kept_.size()) - 1))];
      plugin_.setChunk(damaged(kept.bytes), kept.isPreset);
      ++report.damagedRestored;
    }
  }

  // A few bytes changed, or the end cut off.
  std::vector<uint8_t> damaged(std::vector<uint8_t> bytes) {
    if (bytes.empty()) return bytes;
    if (pick(0, 3) == 0) {
      bytes.resize(static_cast<size_t>(pick(1, static_cast<int>(bytes.size()))));
      return bytes;
    }
    for (int n = pick(1, 8); n > 0; --n)
      bytes[static_cast<size_t>(pick(0, static_cast<int>(bytes.size()) - 1))] =
          static_cast<uint8_t>(pick(0, 255));
    return bytes;
  }

  struct Kept {
    std::vector<uint8_t> bytes;
    bool isPreset;
  };

  VstPlugin& plugin_;
  platform::ManualClock& clock_;
  std::mt19937_64 random_;
  const std::atomic<int64_t>& blocks_;
  std::vector<Kept> kept_;
};

TEST(Soak, RandomTrafficFromBothHostThreadsKeepsTheOutputFinite) {
  const double seconds = soakSeconds();
  const uint64_t seed = soakSeed();
  std::printf("[ soak     ] %.0f s, seed %llu (SOAK_SEED=%llu repeats this traffic)\n", seconds,
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  std::fflush(stdout);

  testsupport::ScratchConfig config;
  CountingBoxes boxes;
  platform::MessageDialog::ScopedOverride silent(boxes);
  platform::ManualClock clock(1000);
  testsupport::PluginRig rig{testsupport::RigOptions::inProcess()};
  if (!std::getenv("SOAK_PLUGIN_IDLE")) rig.host().canDoYes.insert("supplyIdle");
  ASSERT_TRUE(rig.start()) << rig.error();
  VstPlugin& plugin = rig.plugin();
  ASSERT_EQ(plugin.numParams(), kVisibleParams);

  std::atomic<bool> rendering{true};
  std::atomic<int64_t> blocks{0};
  AudioReport audio;
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds));
  std::thread audioThread([&] {
    audio = AudioTraffic(plugin, seed, blocks).runUntil(end);
    rendering.store(false);
  });
  const InterfaceReport ui = InterfaceTraffic(plugin, clock, seed + 1, blocks).runWhile(rendering);
  audioThread.join();

  std::printf(
      "[ soak     ] %lld blocks (%.1f s of audio, %lld sounding), %lld MIDI events, peak %.3f; "
      "%lld host calls, %lld chunks taken, %lld restored, %lld damaged ones offered, %lld load "
      "errors\n",
      static_cast<long long>(audio.blocks), audio.frames / 44100.0,
      static_cast<long long>(audio.soundingBlocks), static_cast<long long>(audio.events),
      audio.peak, static_cast<long long>(ui.operations), static_cast<long long>(ui.chunksTaken),
      static_cast<long long>(ui.chunksRestored), static_cast<long long>(ui.damagedRestored),
      static_cast<long long>(boxes.shown.load()));
  EXPECT_EQ(audio.nonFinite, 0) << "first in block " << audio.firstNonFiniteBlock << ", seed "
                                << seed;
  // Both threads really ran side by side.
  EXPECT_GT(audio.blocks, 100);
  EXPECT_GT(ui.operations, 100);
  EXPECT_GT(ui.chunksRestored, 0);
  EXPECT_GT(audio.peak, 0.0f) << "the notes were heard";
}

}  // namespace
