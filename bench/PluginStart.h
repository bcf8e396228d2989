#pragma once
// What a host does right after loading the plug-in, shared by the benchmarks that load it.

#include <benchmark/benchmark.h>

#include "host/lib/VstPlugin.h"

// Open, 44.1 kHz, blocks of 512 frames and the first resume, when `loaded` (what plugin.load or
// plugin.loadEntry returned) says the plug-in is there; else the benchmark is skipped with the
// plug-in's error, and false.
bool startLoadedPlugin(VstPlugin& plugin, bool loaded, benchmark::State& state);
