#pragma once
// A product-specific vendorSpecific request of this plug-in: seed the instance's random
// generator (oscillator start phases, random LFO steps, parameter generation), which otherwise
// starts from the clock, so that a render repeats sample for sample (orbex-render --seed uses
// it, to compare builds; no host knows it).
//   effVendorSpecific, index kRandomSeedRequest, value kRandomSeedKind, ptr: the uint32_t seed.
// The plug-in answers 1 when it took the seed.
//
// User-interface thread, before the notes that should repeat.

#include "vst/AEffect.h"

constexpr VstInt32 kRandomSeedRequest = vstFourCharCode('Q', 'R', 'T', 'R');
constexpr VstIntPtr kRandomSeedKind = vstFourCharCode('S', 'e', 'e', 'd');
