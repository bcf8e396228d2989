#pragma once
// A voice: a module host whose modules play one note at a time, with the note-derived modulation
// sources and the modulation routes between sources and destinations.
//
// Values the voice derives at note-on (floats): "Note played (ln)" = 2 * note / 127 - 1,
// "Note played (lg)" = 2 |x| x of it (-1..1), "Velocity" -1..1 after the global velocity curve,
// poly aftertouch 0..1. The pitch-bend depth is in pitch units per full wheel deflection
// (1.0 = 48 semitones).
//
// Routes connect source values to destination values. At note-on the voice sorts them into four
// null-ended lists (static or dynamic source, multiplicative or additive destination). Once per
// chunk the static routes act on the base values and the result becomes the snapshot; at every
// control step the destinations return to the snapshot and the dynamic routes act on them.
//
// Audio thread, except setContext and the wiring calls (user-interface thread, at open).

#include <cstdint>

#include "engine/voice/ModuleHost.h"

class InstrumentEngine;
class EngineHost;
class SynGloIns;
class ParamDesc;

// One route: destination = destination * (1 + source * amount), or + source * amount.
struct RouteEntry {
  const float* source = nullptr;  // null ends a list
  const float* amount = nullptr;
  float* destination = nullptr;
};

class VoiceBase : public ModuleHost {
 public:
  static constexpr int32_t kMaxSources = 48;
  static constexpr int32_t kMaxDestinations = 64;
  static constexpr int32_t kMaxRoutes = 24;
  enum RouteList : int32_t {
    kStaticMultiplicative,
    kStaticAdditive,
    kDynamicMultiplicative,
    kDynamicAdditive,
    kRouteLists
  };

  VoiceBase();

  // The common note start: remembers the note and its instrument, derives the note sources,
  // then every module enabled for the instrument receives the note-on. A note-off reaches the
  // modules through noteOffModules.
  virtual void noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato);
  // Stores the plug-in, the synth-global module and the destination areas (`bytes` long: the
  // working destinations and their snapshot). Ignored without a plug-in or a SynGloIns, or when
  // a size is given without both areas.
  virtual void setContext(EngineHost* plugin, SynGloIns* synGlo, float* snapshot, float* working,
                          int32_t bytes);
  // The instruments the voice may play for (instruments[i] is instrument i), handed over once
  // while the graph is wired; an index outside them is clamped to them.
  void setInstruments(InstrumentEngine* const* instruments, int32_t count);
  // Renders n (1..512) samples; true when the voice has finished and its slot can be freed.
  // The output pointers are the instrument's; a voice may reach the output through its buses.
  virtual bool render(float* outL, float* outR, int32_t samples);
  // Address of the amount of route i, or null.
  virtual float* routeAmount(int32_t route);

  // Sorts the first routeCount routes of the synth-global parameter set into the four lists
  // (ModulationMatrix): routes aimed at a route's depth come before that route; a route whose
  // source or destination is unset is left out.
  void buildRoutes(int32_t firstSource, int32_t firstDestination, int32_t firstDepthDestination,
                   int32_t routeCount, int32_t depthDestinationCount);
  // Once per chunk, after the base destination values: static routes, then the snapshot.
  void applyStaticRoutes();
  // Counts the voice's 64-sample controller steps that `steps` control steps pass.
  void countControlSteps(int32_t steps);
  bool hasDynamicRoutes() const;
  // Every control step: restores the destinations the dynamic routes change from the snapshot
  // and applies those routes (nothing else writes the working destinations within a chunk).
  void stepRoutes();
  // The controller steps (InstrumentEngine::kControllerStepSamples) the voice's control steps
  // passed since the last call; the instrument publishes its smoothed controllers accordingly.
  int32_t takeControllerSteps() {
    const int32_t steps = controllerSteps_;
    controllerSteps_ = 0;
    return steps;
  }

  // Wiring (construction and note-on). Indices out of range are ignored.
  void setSource(int32_t index, const float* value, bool isStatic);
  void setDestination(int32_t index, float* value, bool additive);

  void setPolyAftertouch(float value) { polyAftertouch_ = value; }

  SynGloIns* synGlo() const { return synGlo_; }
  InstrumentEngine* instrument() const { return instrument_; }
  int32_t instrumentIndex() const { return instrumentIndex_; }
  const NoteEvent& note() const { return event_; }
  float noteLog() const { return noteLog_; }
  float noteLinear() const { return noteLinear_; }
  float velocity() const { return velocity_; }
  float polyAftertouch() const { return polyAftertouch_; }
  float pitchBendDepth() const { return pitchBendDepth_; }
  const RouteEntry* routeList(int32_t list) const;

 protected:
  EngineHost* plugin_ = nullptr;
  SynGloIns* synGlo_ = nullptr;
  float* snapshot_ = nullptr;
  float* working_ = nullptr;
  int32_t destinationBytes_ = 0;

  // Null without instruments.
  InstrumentEngine* instrumentFor(int32_t index) const;

  InstrumentEngine* const* instruments_ = nullptr;
  int32_t instrumentCount_ = 0;
  InstrumentEngine* instrument_ = nullptr;
  int32_t instrumentIndex_ = -1;
  NoteEvent event_;
  const ParamDesc* routeParams_ = nullptr;  // the instrument's synth-global parameter set
  float noteLog_ = 0.0f;
  float noteLinear_ = 0.0f;
  float velocity_ = 0.0f;
  float polyAftertouch_ = 0.0f;
  float pitchBendDepth_ = 0.0f;
  int32_t controlCounter_ = 0;    // samples of control steps, modulo 64
  int32_t controllerSteps_ = 0;   // times controlCounter_ came round since takeControllerSteps
  int32_t subStepRemainder_ = 0;  // samples computed beyond the chunks so far

  const float* sources_[kMaxSources] = {};
  bool staticSource_[kMaxSources] = {};
  float* destinations_[kMaxDestinations] = {};
  bool additive_[kMaxDestinations] = {};
  float spareDestination_ = 1.0f;
  RouteEntry routes_[kRouteLists][kMaxRoutes + 1] = {};
  int32_t restored_[2 * kMaxRoutes] = {};  // working_ indices listRestoredDestinations found
  int32_t restoredCount_ = 0;

 private:
  void listRestoredDestinations();
};
