#pragma once
// Alignment of a tempo-synced shared LFO phase to the host's song position, used by the
// instrument at every note-on while the host plays.
//
// The tempo grid gives the phase the LFO would have had if it had stood at phase 0 at the
// song's start. Phases that differ by whole bars are equally right on that grid (a bar need
// not hold a whole number of LFO cycles), so the one nearest to where the LFO stands now is
// chosen, and a running LFO jumps as little as possible.
//
// phase: cycles 0..1; incrementPerSample: cycles per sample (> 0); samplesPerBar > 0 and
// position (samples since the song's start) from the host. Returns the new phase, 0..1; an
// increment or a bar length that is not above 0 gives the phase back unchanged.

#include <cstdint>

double alignedLfoPhase(double phase, double incrementPerSample, int32_t samplesPerBar,
                       int32_t position);
