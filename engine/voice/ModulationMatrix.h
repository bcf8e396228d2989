#pragma once
// The modulation matrix: the lists of its sources and destinations, and the sorting of an
// instrument's routes into the four route lists of a voice at note-on.
//
// Sources ("Mod.Source", value -1: none), as a voice reads them: note played -1..1 (curved or
// linear), velocity -1..1, aftertouch 0..1, the instrument's smoothed controllers (pitch wheel
// about -1..1, the other wheels and pedals 0..1, CC16..19 -1..1), both envelopes 0..1, LFO 1
// about -1..1 and the constant 1.0. A static source cannot change within a chunk: its routes
// act once per chunk, before the snapshot. The dynamic ones (the envelopes and LFO 1) act at
// every control step on the values restored from the snapshot.
//
// Destinations ("Mod.Dest.", value -1: none): a multiplicative one becomes d x (1 + source x
// amount), an additive one d + source x amount. Pitches in pitch units (1.0 = 48 semitones),
// cutoff normalized (1/8 per octave), "LFO 1 Speed" in powers of four (-2..2);
// "ModulationDepth1" and "ModulationDepth2" are the amounts of routes 1 and 2 themselves.
//
// Audio thread (buildRoutes at note-on: fixed arrays only); the tables are constants.

#include <cstddef>
#include <cstdint>

#include "engine/voice/SynGloIns.h"
#include "engine/voice/VoiceBase.h"

struct ModulationSourceInfo {
  const char* item;  // 16 characters
  bool isStatic;
};

struct ModulationDestinationInfo {
  const char* item;  // 16 characters
  bool additive;
};

// A list parameter's item text: the "none" item of value -1, then one item per entry.
template <size_t kEntries>
struct ModulationItemText {
  static constexpr size_t kItemWidth = 16;
  char text[(kEntries + 1) * kItemWidth + 1] = {};
};

template <class Info, size_t kEntries>
constexpr ModulationItemText<kEntries> joinModulationItems(const Info (&entries)[kEntries]) {
  constexpr size_t width = ModulationItemText<kEntries>::kItemWidth;
  ModulationItemText<kEntries> list{};
  const char* none = "      - - -     ";
  size_t at = 0;
  for (size_t i = 0; i <= kEntries; ++i) {
    const char* item = i == 0 ? none : entries[i - 1].item;
    size_t n = 0;
    for (; item[n] != '\0'; ++n) list.text[at + n] = item[n];
    // An item of any other width cannot be a compile-time constant.
    if (n != width) throw "modulation list items are 16 characters wide";
    at += width;
  }
  return list;
}

class ModulationMatrix {
 public:
  static constexpr int32_t kSourceCount = SynGloIns::kSourceCount;
  static constexpr int32_t kDestinationCount = SynGloIns::kDestinationCount;

  // In "Mod.Source" order (value 0 first).
  static constexpr ModulationSourceInfo kSources[kSourceCount] = {
      {"Note played (lg)", true},  // the note on a curved scale
      {"Note played (ln)", true},  // the note, linear
      {"Velocity        ", true},  // after the global velocity curve
      {"Aftertouch(poly)", true},
      {"Aftertouch(mono)", true},  // sources 4..13: the instrument's
                                   // controllers
      {"Pitch Wheel     ", true},
      {"Modulation Wheel", true},
      {"BreathController", true},
      {"Foot Controller ", true},
      {"ExpressionContr ", true},
      {"CC16 Controller ", true},
      {"CC17 Controller ", true},
      {"CC18 Controller ", true},
      {"CC19 Controller ", true},
      {"Amp Envelope    ", false},
      {"Filter Envelope ", false},
      {"LFO 1           ", false},
      {"Constant        ", true},
  };

  // In "Mod.Dest." order (value 0 first).
  static constexpr ModulationDestinationInfo kDestinations[kDestinationCount] = {
      {"Amplitude Osc 1 ", false}, {"Amplitude Osc 2 ", false}, {"Pitch Osc 1     ", true},
      {"Pitch Osc 2     ", true},  {"Symmetry Osc 1  ", false}, {"Symmetry Osc 2  ", false},
      {"Cutoff Filter   ", true},  {"Resonance Filter", false}, {"Main Amplitude  ", false},
      {"Main Pitch      ", true},  {"ModulationDepth1", true},  // the amount of route 1
      {"ModulationDepth2", true},                               // the amount of route 2
      {"LFO 1 Speed     ", true},
  };

  // The item texts of the "Mod.Source" and "Mod.Dest." list parameters.
  static constexpr ModulationItemText<kSourceCount> kSourceItems = joinModulationItems(kSources);
  static constexpr ModulationItemText<kDestinationCount> kDestinationItems =
      joinModulationItems(kDestinations);

  // False for values outside the lists (and for -1).
  static constexpr bool isStaticSource(int32_t source) {
    return source >= 0 && source < kSourceCount && kSources[source].isStatic;
  }
  static constexpr bool isAdditiveDestination(int32_t destination) {
    return destination >= 0 && destination < kDestinationCount &&
           kDestinations[destination].additive;
  }

  // Where the routes sit in the synth-global parameter set, and which destination values are
  // the amounts of the first routes. The voice uses (4, 52, 10, 4, 2).
  struct Layout {
    int32_t firstSource;            // parameter index of route 1's "Mod.Source"
    int32_t firstDestination;       // parameter index of route 1's "Mod.Dest."
    int32_t firstDepthDestination;  // destination value that is route 1's amount
    int32_t routeCount;             // routes evaluated, 0..VoiceBase::kMaxRoutes
    int32_t depthDestinationCount;  // depth destinations, at most routeCount
  };

  // A voice's routing fields. Sources may be null (not wired: the route stays inactive);
  // destinations are never null (unused values point at a spare float).
  struct Wiring {
    const float* const* sources;  // VoiceBase::kMaxSources, by source value
    const bool* staticSource;
    float* const* destinations;  // VoiceBase::kMaxDestinations, by destination value
    const bool* additive;
    float* const* amounts;  // routeCount; a null amount keeps its route inactive
  };

  using RouteLists = RouteEntry[VoiceBase::kRouteLists][VoiceBase::kMaxRoutes + 1];

  // Levels (0..depthDestinationCount + 1) of `routeCount` routes with the given destination
  // values: a route aimed at the depth of route r lies one level above r, repeated until
  // nothing changes, so chains climb and a route aimed at its own depth settles at the top.
  static void routeLevels(const int32_t* destinations, int32_t routeCount,
                          int32_t firstDepthDestination, int32_t depthDestinationCount,
                          int32_t* levels);

  // Sorts the active routes of a synth-global parameter set into the four null-ended lists
  // (static multiplicative, static additive, dynamic multiplicative, dynamic additive),
  // highest level first and in route order within a level. Without a parameter set every
  // list is left empty.
  static void buildRoutes(const ParamDesc* params, const Layout& layout, const Wiring& wiring,
                          RouteLists& lists);
};
