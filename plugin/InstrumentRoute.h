#pragma once
// An instrument bus route: which bus the modules of a group write for an instrument, optionally
// only while a synth-global parameter has a given value. Inert until registered (stored-only in
// this product: see ModuleRegistry).

#include <cstdint>

struct InstrumentRoute {
  static constexpr int32_t kNameSize = 32;

  char name[kNameSize] = {};
  int32_t group = -1;
  int32_t busIndex = -1;
  float* bus = nullptr;        // 512-sample audio bus owned by the plug-in
  int32_t selector = -1;       // synth-global parameter index, -1 for none
  int32_t selectorValue = -1;  // the value the selector must have

  bool sameTarget(const InstrumentRoute& other) const {
    return group == other.group && busIndex == other.busIndex && bus == other.bus &&
           selector == other.selector && selectorValue == other.selectorValue;
  }
};
