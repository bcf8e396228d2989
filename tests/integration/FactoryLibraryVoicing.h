// How the factory programs are voiced, measured: every program plays one standard phrase at
// velocity 100 and an eight-note chord at velocity 127 in a fresh instance of the built
// library, and the renders give the figures the library is held to (loudness, chord peak, DC,
// spectrum, clicks at note-off) and a distance between the sounds of two programs. The library
// test checks them; orbex-voicing-figures prints them for the sound designer.
#pragma once

#include <string>
#include <vector>

namespace factorytest {

constexpr double kVoicingRate = 44100.0;

// The common loudness every program lands on with the standard phrase at velocity 100:
// -23 LUFS, the programme loudness broadcast and streaming mixes are levelled to, so a program
// needs no fader move to sit with other sources; and the level at which a polyphonic pad still
// has room for a full-velocity eight-note chord below -1 dBFS. Short plucks sit up to 2.5 dB
// under it: their phrase is mostly decay, which the 400 ms blocks of the measure average down
// more than the ear does, and their chord peaks are the closest to the ceiling.
constexpr double kTargetLoudness = -23.0;
constexpr double kLoudnessTolerance = 3.0;
constexpr double kChordPeakCeiling = -1.0;  // dBFS
constexpr double kDcCeiling = -60.0;        // dB below the chord's level

struct StereoAudio {
  std::vector<float> left, right;
};

struct VoicingRenders {
  bool loaded = false;
  StereoAudio phrase;  // the standard phrase at velocity 100, with its release
  StereoAudio chord;   // the eight-note chord at velocity 127, with its release
  // For a program with fewer voices than the chord: the lowest and the highest notes its voices
  // hold, each alone.
  std::vector<StereoAudio> survivors;
};

// Plays both in fresh instances of the library at pluginPath given the program file's chunk
// (an empty path keeps the default sound).
VoicingRenders renderForVoicing(const std::string& pluginPath, const std::string& fxpPath);

struct VoicingFigures {
  double loudness = 0.0;        // LUFS, the phrase
  double chordPeak = 0.0;       // dBFS, the loudest of the chord and its survivors
  double dc = 0.0;              // dB relative to the held chord's RMS
  double centroid = 0.0;        // Hz, the phrase's sounding part
  double attackCentroid = 0.0;  // Hz, the first 100 ms of each note of the phrase
  double heldCentroid = 0.0;    // Hz, the last 300 ms before the phrase's chord is released
  double shareBelow400 = 0.0;   // fraction of the phrase's energy below 400 Hz
  // The phrase's release (0.5 s from the note-off) against its held part (the 0.3 s before):
  // the largest sample step, and the loudest 20 ms, both in dB. A filter envelope snapping at
  // note-off shows in both.
  double releaseStep = 0.0;
  double releaseRise = 0.0;
  // The phrase as a listener follows it: for each of its parts (the attack and body of every
  // note, the triad's swell and hold, its release), the level of 24 third-octave bands from
  // 63 Hz to 16 kHz in dB relative to the program's loudest, floored 60 dB below it.
  std::vector<std::vector<double>> bands;
};

VoicingFigures measureVoicing(const VoicingRenders& renders);

// Mean absolute difference in dB between two programs' band levels, over the entries where
// either is above the floor: the spectrum and its course in time, level aside.
double voicingDistance(const VoicingFigures& a, const VoicingFigures& b);
// Two programs closer than this sound alike. Two renders of one program differ by up to about
// 3 dB (per-note variations, random LFOs), identical programs by 0; a mean difference of 5 dB
// over every audible band of every part of the phrase is a change of character a listener names
// at once (a filter an octave apart, another envelope, another waveform).
constexpr double kDistinctDistance = 5.0;

}  // namespace factorytest
