// Shared pieces of the host tests: a Standard MIDI File builder, the paths of the test
// instrument built beside orbex-render, a scratch folder, and running a program with an
// argument vector while capturing its output.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace hosttest {

// Bytes of a Standard MIDI File, written the way the format defines them.
class MidiBuilder {
 public:
  // division: ticks per quarter note (or an SMPTE word with the top bit set).
  MidiBuilder(int format, int trackCount, uint16_t division);
  // Starts a new MTrk chunk; its length is filled in by bytes().
  MidiBuilder& track();
  MidiBuilder& delta(uint32_t ticks);  // a variable-length delta time
  MidiBuilder& raw(std::initializer_list<uint8_t> bytes);
  // delta + event bytes
  MidiBuilder& event(uint32_t ticks, std::initializer_list<uint8_t> bytes);
  MidiBuilder& tempo(uint32_t ticks, uint32_t microsPerQuarter);
  MidiBuilder& endOfTrack(uint32_t ticks = 0);
  std::vector<uint8_t> bytes() const;

  static void appendVarLen(std::vector<uint8_t>& out, uint32_t value);

 private:
  std::vector<uint8_t> header;
  std::vector<std::vector<uint8_t>> tracks;
};

std::string renderPath();
std::string testSynthPath();          // exports VSTPluginMain
std::string testSynthMainOnlyPath();  // exports only main
// A fresh folder for this test program's files.
std::string scratchFolder();
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

using testsupport::ProcessResult;
using testsupport::runProgram;

}  // namespace hosttest
