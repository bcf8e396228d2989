#pragma once
// The audio pass of an instrument's sounding voices in lanes: each voice's control pass writes
// its streams into its own lane column, then the lane kernel (LaneBlock.h) renders 4 or 8 voices
// at a time (oscillators with their unison copies, distortion, filter with the amplitude ramp)
// and adds them into the filter bus in the voices' order. The running state (phases, bands,
// filter state, amplitude) stays in the voices' modules: it is read into the lanes before a
// chunk and written back after it, so a voice that starts, is stolen or ends between two chunks
// joins or leaves the lanes with exactly the state the per-voice chain would give it.
//
// A voice the lanes cannot take as it is (a module not ready, settings that differ from the
// chunk's first voice, for instance a parameter written between two voices) renders through its
// own per-voice chain instead.
//
// Threads: setWidth on the user-interface thread while no chunk renders (or before audio runs);
// the rest on the audio thread, without allocation or lock (all storage is a member).

#include <cstdint>
#include <optional>

#include "engine/EngineConstants.h"
#include "engine/lanes/LaneBlock.h"
#include "engine/lanes/LaneWidth.h"
#include "engine/oscillators/MixedTables.h"
#include "engine/voice/OrbexVoice.h"

class VoiceLanes {
 public:
  VoiceLanes();
  VoiceLanes(const VoiceLanes&) = delete;
  VoiceLanes& operator=(const VoiceLanes&) = delete;

  static constexpr int32_t kAutomaticWidth = 0;
  // 1 (the per-voice chain), 4 or 8, used for every chunk; a width the CPU lacks gives the
  // widest it has below it. kAutomaticWidth (the default): the widest the CPU has, narrower for
  // chunks with only a few voices.
  void setWidth(int32_t width);
  int32_t width() const { return width_; }

  // Audio thread, once per chunk of `samples` (1..512) before its `voices` sounding voices, with
  // the filter bus. The chunk renders at the set width, or narrower for a few voices.
  void begin(int32_t samples, float* filterBus, int32_t voices);
  // Runs the voice's control pass into a lane and answers true, with `finished` set when the
  // amplitude envelope has ended; false when the voice must render through its own chain.
  bool add(OrbexVoice& voice, bool& finished);
  // The audio pass of every voice added since begin, then their state back into the voices.
  void render();

 private:
  struct ChunkSettings {
    float spread = 0.0f;
    int32_t filterType = 0;
    int32_t distortionType = 0;
    float intensity = 0.0f;
    const WaveSource* wavetables[2] = {};
    bool operator==(const ChunkSettings& other) const;
  };
  // The wave source and instrument a lane's band lookups go to.
  struct BandSource {
    const WaveSource* wavetable = nullptr;
    int32_t instrument = 0;
  };
  static int32_t bandFor(const void* sources, int32_t lane, int32_t note);
  static bool laneable(OrbexVoice& voice, ChunkSettings& settings);
  void adopt(const ChunkSettings& settings);
  void readVoice(OrbexVoice& voice, int32_t lane);
  void writeVoice(OrbexVoice& voice, int32_t lane) const;
  void clearLane(int32_t lane);
  void useWidth(int32_t width);
  // First entry of `stream` for `lane`; the next step's entry lies block_.stepFloats further.
  float* column(int32_t lane, int32_t stream);

  bool automatic_ = true;
  int32_t width_ = lanes::kScalarLanes;       // set
  int32_t chunkWidth_ = lanes::kScalarLanes;  // the chunk's
  int32_t samples_ = 0;
  int32_t count_ = 0;
  ChunkSettings settings_;
  float copyFactors_[2][lanes::kLaneCopies] = {};
  OrbexVoice* voices_[lanes::kLaneCapacity] = {};
  lanes::LaneBlock block_ = {};
  BandSource bandSources_[2][lanes::kLaneCapacity];
  // Group by group (LaneBlock.h): each step of a group holds every stream's entries of its lanes.
  static constexpr int32_t kStreamFloats =
      OrbexVoice::kStreamCount * kStreamEntries * lanes::kLaneCapacity;
  alignas(32) float streams_[kStreamFloats] = {};
  std::optional<MixedTables::Lease> leases_[2];
};
