// Shared pieces of the factory library tests: where the built library, the preset compiler
// and orbex-render are, the library's program files, a scratch folder, running a program with
// an argument vector, small MIDI files, reading WAV files, and a fingerprint of rendered audio
// that tells two sounds apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace factorytest {

// The folder of the built Orbex.so, its OrbexFx/DemoFx folder, the preset compiler and the
// program texts.
std::string buildFolder();
std::string factoryFolder();
std::string compilerPath();
std::string renderPath();
std::string presetSourceFolder();

struct FactoryProgram {
  std::string bank;  // "" for the starter set
  std::string name;  // the file name without ".fxp"
  std::string path;
};
// Every program file of the built library, the starter set first, then bank by bank, each
// sorted by name.
std::vector<FactoryProgram> factoryPrograms();
// The chunk of an FXP program file (checked against the file's length); empty when the file
// cannot be read or is not one.
std::vector<uint8_t> programChunk(const std::string& fxpPath);

// A fresh folder for this test program's files (under ORBEX_TEST_TMP when set).
std::string scratchFolder();
void writeFile(const std::string& path, const std::string& content);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);

using testsupport::ProcessResult;
using testsupport::runProgram;

struct Note {
  int channel;  // 0..15
  int note;
  int velocity;
  double start;   // seconds
  double length;  // seconds
};
// A format 0 Standard MIDI File at 120 BPM (480 ticks per quarter note) playing the notes.
std::vector<uint8_t> midiFile(const std::vector<Note>& notes);

// Interleaved float frames of a WAV file and its channel count; empty when unreadable.
struct WavData {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;
};
WavData readWav(const std::string& path);

// What a listener tells sounds apart by: the level over time (100 ms frames), the spectrum of
// the attack (the first 0.19 s) and that of the held part (48 bands from 40 Hz to 16 kHz each),
// all in dB. Two renders of one sound lie close; different sounds lie far apart.
struct Fingerprint {
  std::vector<double> levels;
  std::vector<double> attack;
  std::vector<double> held;
};
Fingerprint fingerprint(const std::vector<float>& mono, double sampleRate, double heldFrom,
                        double heldTo);
// Mean absolute difference in dB over the entries where either sound is audible (above
// -80 dB), so that two sounds are not made alike by the silence after both have ended.
double distance(const Fingerprint& a, const Fingerprint& b);

}  // namespace factorytest
