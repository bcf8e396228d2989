/*
 * Derives a voice's note values at note-on and applies its modulation routes while it plays.
 * noteOn picks the instrument's parameter row, which buildRoutes reads to sort the routes into
 * four lists. For each chunk applyStaticRoutes changes the base values and copies the result to
 * the snapshot, and stepRoutes starts again from that snapshot at each control step. The order of
 * these calls matters, because each one reads what the earlier ones stored.
 */
#include "engine/voice/VoiceBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/voice/EngineHost.h"
#include "engine/voice/InstrumentEngine.h"
#include "engine/voice/ModulationMatrix.h"
#include "engine/voice/SynGloIns.h"

namespace {

constexpr int32_t kControllerStepSamples = InstrumentEngine::kControllerStepSamples;

}  // namespace

VoiceBase::VoiceBase() {
  // Unwired destinations point at the spare float, and setDestination does the same for null, so
  // no entry is null.
  std::fill(std::begin(destinations_), std::end(destinations_), &spareDestination_);
}

void VoiceBase::setContext(EngineHost* plugin, SynGloIns* synGlo, float* snapshot, float* working,
                           int32_t bytes) {
  // Both checks come before the first store, so a refused call leaves the earlier context whole.
  if (!plugin || !synGlo) return;
  if (bytes > 0 && (!snapshot || !working)) return;
  plugin_ = plugin;
  synGlo_ = synGlo;
  snapshot_ = snapshot;
  working_ = working;
  destinationBytes_ = std::max(bytes, 0);
}

bool VoiceBase::render(float*, float*, int32_t) {
  return true;
}

float* VoiceBase::routeAmount(int32_t) {
  return nullptr;
}

void VoiceBase::setSource(int32_t index, const float* value, bool isStatic) {
  if (index < 0 || index >= kMaxSources) return;
  sources_[index] = value;
  staticSource_[index] = isStatic;
}

void VoiceBase::setDestination(int32_t index, float* value, bool additive) {
  if (index < 0 || index >= kMaxDestinations) return;
  destinations_[index] = value ? value : &spareDestination_;
  additive_[index] = additive;
}

const RouteEntry* VoiceBase::routeList(int32_t list) const {
  return routes_[std::clamp(list, 0, kRouteLists - 1)];
}

void VoiceBase::setInstruments(InstrumentEngine* const* instruments, int32_t count) {
  // Keeps the caller's array rather than a copy, so the array must outlive its use by the voice.
  instruments_ = count > 0 ? instruments : nullptr;
  instrumentCount_ = instruments_ ? count : 0;
}

InstrumentEngine* VoiceBase::instrumentFor(int32_t index) const {
  if (!instruments_) return nullptr;
  return instruments_[std::clamp(index, 0, instrumentCount_ - 1)];
}

void VoiceBase::noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) {
  if (!plugin_) return;
  instrumentIndex_ = instrument;
  instrument_ = instrumentFor(instrument);
  event_ = event;
  routeParams_ = synGlo_ && synGlo_->table() ? synGlo_->table()->row(instrument) : nullptr;
  controlCounter_ = 0;

  const float x = 2.0f * static_cast<float>(event.note) / 127.0f - 1.0f;
  noteLinear_ = x;
  // The doubled square reaches full scale before the ends of the note range: note 96 has x = 0.512
  // and gives 0.524, while notes from 109 up are held at 1.
  noteLog_ = std::clamp(2.0f * std::fabs(x) * x, -1.0f, 1.0f);

  const float weight = plugin_->velocityCurve();
  const float linear = static_cast<float>(event.velocity) / 127.0f;
  // Blends a straight line with an exponential that meets it at velocity 127. Velocity 64 gives
  // 0.504 on the line and 0.043 on the exponential, so velocity_ is 0.008 at weight 0 and -0.914
  // at weight 1.
  const float shaped = (1.0f - weight) * linear +
                       weight * std::exp((static_cast<float>(event.velocity) - 127.0f) * 0.05f);
  velocity_ = 2.0f * shaped - 1.0f;
  polyAftertouch_ = 0.0f;

  noteOnModules(instrument, event, stolen, legato);
  subStepRemainder_ = 0;
  pitchBendDepth_ = static_cast<float>(plugin_->pitchBendAmount(instrument)) / 48.0f;
}

void VoiceBase::buildRoutes(int32_t firstSource, int32_t firstDestination,
                            int32_t firstDepthDestination, int32_t routeCount,
                            int32_t depthDestinationCount) {
  const int32_t routes = std::clamp(routeCount, 0, kMaxRoutes);
  float* amounts[kMaxRoutes] = {};
  for (int32_t i = 0; i < routes; ++i) amounts[i] = routeAmount(i);
  ModulationMatrix::buildRoutes(
      routeParams_,
      {firstSource, firstDestination, firstDepthDestination, routes, depthDestinationCount},
      {sources_, staticSource_, destinations_, additive_, amounts}, routes_);
  listRestoredDestinations();
}

// The working destinations the dynamic routes change; the others keep their snapshot values
// through a chunk, so a control step restores only these.
void VoiceBase::listRestoredDestinations() {
  restoredCount_ = 0;
  const float* end = working_ + destinationBytes_ / static_cast<int32_t>(sizeof(float));
  // A destination may lie outside the working area, and std::less orders such unrelated pointers,
  // where plain < guarantees no answer.
  const std::less<const float*> before;
  for (int32_t list : {kDynamicMultiplicative, kDynamicAdditive})
    for (const RouteEntry* r = routes_[list]; r->source; ++r) {
      if (before(r->destination, working_) || !before(r->destination, end)) continue;
      const auto at = static_cast<int32_t>(r->destination - working_);
      // Two routes can share a destination; its index is listed once.
      if (std::find(restored_, restored_ + restoredCount_, at) == restored_ + restoredCount_)
        restored_[restoredCount_++] = at;
    }
}

void VoiceBase::applyStaticRoutes() {
  // Scaling comes before adding: 2.0 with a source times amount of 0.25 in each list becomes 2.5,
  // then 2.75. The other order would give 2.81.
  for (const RouteEntry* r = routes_[kStaticMultiplicative]; r->source; ++r)
    *r->destination = (*r->source * *r->amount + 1.0f) * *r->destination;
  for (const RouteEntry* r = routes_[kStaticAdditive]; r->source; ++r)
    *r->destination = *r->source * *r->amount + *r->destination;
  if (destinationBytes_ > 0)
    std::memcpy(snapshot_, working_, static_cast<size_t>(destinationBytes_));
}

void VoiceBase::countControlSteps(int32_t steps) {
  // Samples short of a full step carry over: 48 left from before plus 32 new ones count one step
  // of 64 and leave 16.
  const int32_t samples = controlCounter_ + steps * kControlStepSamples;
  controllerSteps_ += samples / kControllerStepSamples;
  controlCounter_ = samples % kControllerStepSamples;
}

bool VoiceBase::hasDynamicRoutes() const {
  return routes_[kDynamicMultiplicative][0].source || routes_[kDynamicAdditive][0].source;
}

void VoiceBase::stepRoutes() {
  // All listed destinations go back before a route writes; otherwise an additive 0.1 would have
  // grown to 0.2 by the second step.
  for (int32_t i = 0; i < restoredCount_; ++i) working_[restored_[i]] = snapshot_[restored_[i]];
  for (const RouteEntry* r = routes_[kDynamicMultiplicative]; r->source; ++r)
    *r->destination = (*r->source * *r->amount + 1.0f) * *r->destination;
  for (const RouteEntry* r = routes_[kDynamicAdditive]; r->source; ++r)
    *r->destination = *r->source * *r->amount + *r->destination;
}
