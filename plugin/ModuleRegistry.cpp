/*
 * Claims one slot per module group, fills in its instance pointers and prepares the modules once
 * the group completes. Preparation reads the instrument count, tuning and rate stored at that
 * moment, so they must be set first; a later setter call does not reach modules already prepared.
 * Shared buses go to the instances at once, while instrument routes are stored and replayed by
 * applyInstrumentRoutes. Clearing leaves tag and table in each slot, where claimSlot finds them.
 */
#include "plugin/ModuleRegistry.h"

#include <cstring>
#include <new>

ModuleGroup* ModuleRegistry::claimSlot(ModuleBase* first, int32_t order, int32_t count) {
  if (!first || count <= 0 || groupCount_ >= kMaxGroups) return nullptr;
  // Zeroed, so a slot of a sparse group reads as null until setGroupInstance fills it.
  ModuleBase** instances = new (std::nothrow) ModuleBase*[count + 1]();
  if (!instances) return nullptr;
  ModuleGroup& group = groups_[groupCount_];
  const uint32_t tag = first->typeTag();
  if (group.tag != tag) group.table = nullptr;  // a cell kept from before close is for its kind
  group.instances.reset(instances);
  group.tag = tag;
  group.order = order;
  group.count = count;
  group.complete = false;
  ++groupCount_;
  return &group;
}

int32_t ModuleRegistry::registerGroup(ModuleBase* first, std::ptrdiff_t stride, int32_t order,
                                      int32_t count) {
  // Tested before claimSlot, which already counts the group: a refusal afterwards would leave a
  // claimed slot behind.
  if (stride <= 0) return -1;
  ModuleGroup* group = claimSlot(first, order, count);
  if (!group) return -1;
  char* base = reinterpret_cast<char*>(first);
  for (int32_t k = 0; k < count; ++k)
    group->instances[k] = reinterpret_cast<ModuleBase*>(base + k * stride);
  complete(*group);
  return groupCount_ - 1;
}

int32_t ModuleRegistry::registerGroupSparse(ModuleBase* first, int32_t order, int32_t count) {
  ModuleGroup* group = claimSlot(first, order, count);
  if (!group) return -1;
  group->instances[0] = first;
  // A group of one gets no later setGroupInstance call to complete it.
  if (count == 1) complete(*group);
  return groupCount_ - 1;
}

bool ModuleRegistry::setGroupInstance(int32_t index, int32_t instance, ModuleBase* module) {
  if (index < 0 || index >= groupCount_ || !module) return false;
  ModuleGroup& group = groups_[index];
  if (instance < 0 || instance >= group.count) return false;
  group.instances[instance] = module;
  // The last index triggers completion, not the number of slots filled. With count 4, setting 3
  // completes the group even if 2 is still null; setting 2 later prepares it alone.
  if (group.complete)
    prepare(group, *module);
  else if (instance == group.count - 1)
    complete(group);
  return true;
}

void ModuleRegistry::complete(ModuleGroup& group) {
  for (int32_t k = 0; k < group.count; ++k)
    if (group.instances[k]) prepare(group, *group.instances[k]);
  group.complete = true;
}

void ModuleRegistry::prepare(ModuleGroup& group, ModuleBase& module) {
  // Passing the cell's address, not its value, lets all instances of the group work on one table
  // pointer.
  module.buildTable(&group.table, instrumentCount_);
  module.setTuning(tuning_);
  if (sampleRate_ > 0.0f) module.setSampleRate(sampleRate_);
}

void ModuleRegistry::registerSharedBus(float* bus, int32_t index, int32_t busIndex,
                                       const float* silentSource) {
  if (!bus || !silentSource || index < 0 || index >= groupCount_ ||
      sharedBusLinks_ >= kMaxSharedBusLinks)
    return;
  // Only instances known now get the bus; the link itself is not stored, so one set later does not
  // receive it.
  const ModuleGroup& group = groups_[index];
  for (int32_t k = 0; k < group.count; ++k)
    if (group.instances[k]) group.instances[k]->setSharedBus(busIndex, bus);
  ++sharedBusLinks_;
}

bool ModuleRegistry::registerInstrumentRoute(const char* name, int32_t group, int32_t busIndex,
                                             float* bus, int32_t selector, int32_t selectorValue) {
  if (routeCount_ >= kMaxRoutes) return false;
  InstrumentRoute candidate;
  candidate.group = group;
  candidate.busIndex = busIndex;
  candidate.bus = bus;
  candidate.selector = selector;
  candidate.selectorValue = selectorValue;
  // Compared before the name is copied in, so a different name does not make a route distinct.
  for (int32_t r = 0; r < routeCount_; ++r)
    if (routes_[r].sameTarget(candidate)) return false;
  if (name) std::strncpy(candidate.name, name, InstrumentRoute::kNameSize - 1);
  routes_[routeCount_++] = candidate;
  return true;
}

void ModuleRegistry::applyInstrumentRoutes(int32_t instrument, const ModuleBase* selectorModule) {
  for (int32_t r = 0; r < routeCount_; ++r) {
    const InstrumentRoute& route = routes_[r];
    // Selector -1 means unconditional. A route with selector 5 and value 2 is skipped unless
    // parameter 5 reads 2, and also when there is no selector module.
    if (route.selector != -1 &&
        (!selectorModule ||
         selectorModule->value(instrument, route.selector) != route.selectorValue))
      continue;
    // Registration stores the group index unchecked, so it is checked here on each pass.
    if (route.group < 0 || route.group >= groupCount_) continue;
    const ModuleGroup& group = groups_[route.group];
    for (int32_t k = 0; k < group.count; ++k)
      if (group.instances[k])
        group.instances[k]->setInstrumentBus(instrument, route.busIndex, route.bus);
  }
}

const ModuleGroup* ModuleRegistry::group(int32_t index) const {
  return index >= 0 && index < groupCount_ ? &groups_[index] : nullptr;
}

const InstrumentRoute* ModuleRegistry::route(int32_t index) const {
  return index >= 0 && index < routeCount_ ? &routes_[index] : nullptr;
}

void ModuleRegistry::clear() {
  for (int32_t g = 0; g < groupCount_; ++g) {
    ModuleGroup& group = groups_[g];
    group.instances.reset();
    group.order = -1;
    group.count = 0;
    group.complete = false;
  }
  groupCount_ = 0;
  sharedBusLinks_ = 0;
  for (InstrumentRoute& route : routes_) route = InstrumentRoute();
  routeCount_ = 0;
}
