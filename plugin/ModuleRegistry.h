#pragma once
// The registry of module groups, the shared-bus links and the instrument bus routes. The plug-in
// registers every parameter-carrying module here in a fixed order; sample-rate and tempo
// changes, refreshes and chunks walk it.
//
// A group is complete when all its instances are known: at once for the fixed-stride form, and
// for the sparse form when its last instance is set. Completing prepares every instance in
// order: buildTable into the group's table cell, setTuning and, when the host's rate is known,
// setSampleRate.
//
// Shared-bus links and instrument bus routes are stored-only design data in this product: they
// are the framework's way for a product to wire its buses through the registry, and Orbex
// registers none (OrbexSynth wires its graph itself, so refreshInstrument's
// applyInstrumentRoutes finds no route). They keep their limits and rules for a product that
// would use them.
//
// Threads: filled and cleared on the user-interface thread while the audio cycle cannot run
// (open, close); read by both threads afterwards. Registrations beyond the limits are dropped.

#include <cstddef>
#include <cstdint>

#include "modules/ModuleBase.h"
#include "modules/TuningSource.h"
#include "plugin/InstrumentRoute.h"
#include "plugin/ModuleGroup.h"

class ModuleRegistry {
 public:
  static constexpr int32_t kMaxGroups = 160;
  static constexpr int32_t kMaxSharedBusLinks = 64;
  static constexpr int32_t kMaxRoutes = 128;

  ModuleRegistry() = default;
  ModuleRegistry(const ModuleRegistry&) = delete;
  ModuleRegistry& operator=(const ModuleRegistry&) = delete;

  // What completing a group hands its instances. Rate in Hz; 0 or less: not known yet.
  void setInstrumentCount(int32_t count) { instrumentCount_ = count; }
  void setTuning(const TuningSource* tuning) { tuning_ = tuning; }
  void setSampleRate(float rate) { sampleRate_ = rate; }

  // Instances at first + k * stride bytes, k = 0 .. count - 1 (an array of identical owners).
  // -> the group index, -1 when dropped (null first, count or stride not positive, registry full).
  int32_t registerGroup(ModuleBase* first, std::ptrdiff_t stride, int32_t order, int32_t count);
  // Only instance 0 is known; setGroupInstance supplies the others.
  int32_t registerGroupSparse(ModuleBase* first, int32_t order, int32_t count);
  // False for a group or index out of range or a null module. Setting the last index completes
  // the group; setting an instance of a complete group prepares that instance alone.
  bool setGroupInstance(int32_t group, int32_t index, ModuleBase* module);

  // setSharedBus(busIndex, bus) on every instance of the group. Dropped when the bus or the
  // silent source is null, the group does not exist, or 64 links were made.
  void registerSharedBus(float* bus, int32_t group, int32_t busIndex, const float* silentSource);
  // Dropped when an equal route (same group, bus index, bus and selectors) exists or 128 routes
  // were stored. -> true when stored.
  bool registerInstrumentRoute(const char* name, int32_t group, int32_t busIndex, float* bus,
                               int32_t selector, int32_t selectorValue);
  // setInstrumentBus(instrument, busIndex, bus) on every instance of each route's group, in
  // route order; a route with a selector applies only while the selector module's parameter
  // (for that instrument) has the route's value.
  void applyInstrumentRoutes(int32_t instrument, const ModuleBase* selectorModule);

  // Every instance of every registered group, in group and instance order. Allocates nothing,
  // so the audio thread may walk it (tempo changes).
  template <typename Visit>
  void forEachInstance(Visit&& visit) const {
    for (int32_t g = 0; g < groupCount_; ++g)
      for (int32_t k = 0; k < groups_[g].count; ++k)
        if (ModuleBase* module = groups_[g].instances[k]) visit(*module);
  }

  int32_t groupCount() const { return groupCount_; }
  const ModuleGroup* group(int32_t index) const;
  int32_t sharedBusLinkCount() const { return sharedBusLinks_; }
  int32_t routeCount() const { return routeCount_; }
  const InstrumentRoute* route(int32_t index) const;

  // Frees the instance arrays and forgets the links and routes. The table cells stay with their
  // slots, so registering the same kind again after a re-open adopts the tables it had.
  void clear();

 private:
  ModuleGroup* claimSlot(ModuleBase* first, int32_t order, int32_t count);
  void complete(ModuleGroup& group);
  void prepare(ModuleGroup& group, ModuleBase& module);

  ModuleGroup groups_[kMaxGroups];
  int32_t groupCount_ = 0;
  int32_t sharedBusLinks_ = 0;
  InstrumentRoute routes_[kMaxRoutes];
  int32_t routeCount_ = 0;
  int32_t instrumentCount_ = 1;
  const TuningSource* tuning_ = nullptr;
  float sampleRate_ = 0.0f;
};
