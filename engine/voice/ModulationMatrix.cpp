/*
 * Turns a voice's route settings into the lists it modulates from. buildRoutes reads each route's
 * source and destination, has routeLevels rank the routes by which one changes another's amount,
 * then files the usable ones by descending level. Nothing is kept between calls; the results go
 * into the caller's arrays.
 */
#include "engine/voice/ModulationMatrix.h"

#include <algorithm>

#include "modules/ParamDesc.h"

static_assert(sizeof ModulationMatrix::kSourceItems.text == 16 * (SynGloIns::kSourceCount + 1) + 1,
              "one item per source and the none item");
// CC 19 and LFO 1 each sit just before a change of the static flag, so a table entry shifted by
// one fails the build here.
static_assert(ModulationMatrix::isStaticSource(SynGloIns::kCc19Source) &&
                  !ModulationMatrix::isStaticSource(SynGloIns::kAmpEnvelopeSource) &&
                  !ModulationMatrix::isStaticSource(SynGloIns::kLfo1Source) &&
                  ModulationMatrix::isStaticSource(SynGloIns::kConstantSource),
              "the source table follows the Source values");
static_assert(ModulationMatrix::isAdditiveDestination(SynGloIns::kModulationDepth1) &&
                  !ModulationMatrix::isAdditiveDestination(SynGloIns::kMainAmplitude),
              "the destination table follows the Destination values");

// With depth destinations 10 and 11, destinations {8, 10, 11, 8} give levels {0, 1, 2, 0}: route 3
// changes route 2's amount, which in turn changes route 1's. Route 1 aimed at 10 feeds itself and
// climbs to the cap of 3.
void ModulationMatrix::routeLevels(const int32_t* destinations, int32_t routeCount,
                                   int32_t firstDepthDestination, int32_t depthDestinationCount,
                                   int32_t* levels) {
  // Keeps `aimed` a valid index into levels, which holds only routeCount entries.
  const int32_t depths = std::clamp(depthDestinationCount, 0, routeCount);
  const int32_t topLevel = depths + 1;
  for (int32_t i = 0; i < routeCount; ++i) levels[i] = 0;
  // Levels only rise and stop at the top, so the passes end; the bound is a second guard.
  for (int32_t pass = 0; pass <= routeCount * (topLevel + 1); ++pass) {
    bool changed = false;
    for (int32_t i = 0; i < routeCount; ++i) {
      const int32_t aimed = destinations[i] - firstDepthDestination;
      if (aimed < 0 || aimed >= depths) continue;
      const int32_t level = std::min(levels[aimed] + 1, topLevel);
      if (level != levels[i]) {
        levels[i] = level;
        changed = true;
      }
    }
    if (!changed) break;
  }
}

void ModulationMatrix::buildRoutes(const ParamDesc* params, const Layout& layout,
                                   const Wiring& wiring, RouteLists& lists) {
  int32_t listSize[VoiceBase::kRouteLists] = {};
  const int32_t routes =
      std::clamp(layout.routeCount, 0, static_cast<int32_t>(VoiceBase::kMaxRoutes));
  if (params && routes > 0) {
    int32_t sources[VoiceBase::kMaxRoutes];
    int32_t destinations[VoiceBase::kMaxRoutes];
    int32_t levels[VoiceBase::kMaxRoutes];
    for (int32_t i = 0; i < routes; ++i) {
      sources[i] = params[layout.firstSource + i].value();
      destinations[i] = params[layout.firstDestination + i].value();
    }
    routeLevels(destinations, routes, layout.firstDepthDestination, layout.depthDestinationCount,
                levels);

    // Must match the cap in routeLevels, or routes at the top level would never be visited.
    const int32_t topLevel = std::clamp(layout.depthDestinationCount, 0, routes) + 1;
    // Highest level first, so that within a list an amount is modulated before the route owning it
    // is applied.
    for (int32_t level = topLevel; level >= 0; --level) {
      for (int32_t i = 0; i < routes; ++i) {
        const int32_t s = sources[i];
        const int32_t d = destinations[i];
        if (levels[i] != level) continue;
        // Also drops the "none" value -1 before it can index the wiring tables.
        if (s < 0 || s >= VoiceBase::kMaxSources || d < 0 || d >= VoiceBase::kMaxDestinations)
          continue;
        // An unwired source or amount would end its list early or be read through null.
        if (!wiring.sources[s] || !wiring.amounts[i]) continue;
        const bool additive = wiring.additive[d];
        const int32_t list =
            wiring.staticSource[s]
                ? (additive ? VoiceBase::kStaticAdditive : VoiceBase::kStaticMultiplicative)
                : (additive ? VoiceBase::kDynamicAdditive : VoiceBase::kDynamicMultiplicative);
        lists[list][listSize[list]++] =
            RouteEntry{wiring.sources[s], wiring.amounts[i], wiring.destinations[d]};
      }
    }
  }
  // The extra slot per list holds this end mark even when every route lands in one list.
  for (int32_t list = 0; list < VoiceBase::kRouteLists; ++list)
    lists[list][listSize[list]] = RouteEntry{};
}
