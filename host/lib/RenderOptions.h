// The command line of orbex-render, parsed from a table of options so that new options are
// one row (and one field) each. Accepted forms: "--name value", "--name=value", and "--" to
// end the options. A bad line gives false with a one-line error text and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/WavFormat.h"

// One --param NAME=VALUE: a host parameter by its exact (case-sensitive) name, and a
// normalized value 0..1.
struct ParamSetting {
  std::string name;
  float value = 0.0f;
};

// One --channel-program N=FILE.fxp: MIDI channel N (1..16) plays through an instance of its own
// that has loaded the program file.
struct ChannelProgram {
  int channel = 1;
  std::string path;
};

struct RenderOptions {
  // Modes: --info [PLUGIN], --list-programs, --snapshot OUT.png, otherwise render SONG.mid
  // OUT.wav.
  bool help = false;
  bool info = false;
  bool listPrograms = false;

  std::string pluginPath;                // --plugin; empty = the Orbex.so beside the program
  int sampleRate = 44100;                // --rate, Hz, 8000 .. 384000
  int blockSize = 512;                   // --block, frames, 1 .. 8192
  double tailSeconds = 2.0;              // --tail, 0 .. 600
  WavFormat format = WavFormat::kPcm24;  // --format 16|24|float
  bool seeded = false;                   // --seed given
  uint32_t seed = 0;                     // --seed: every instance's random generator starts here

  std::string bankChunkPath;  // --bank-chunk: a bank chunk given to effSetChunk after resume
  std::string programPath;    // --program: an FXP program loaded after the bank chunk
  std::vector<ChannelProgram> channelPrograms;  // --channel-program, one channel each
  std::string saveChunkPath;         // --save-chunk: the bank chunk written after the render
  std::string saveProgramPath;       // --save-program: the current program as an FXP file, then
  std::vector<ParamSetting> params;  // --param, applied in order after the chunk and program

  std::string snapshotPath;  // --snapshot: the editor drawn into this PNG file, no render
  int snapshotPage = 1;      // --page 1|2: the editor page the snapshot shows
  int zoomPercent = 100;     // --zoom 100|150|200: the editor's size in the snapshot

  std::vector<std::string> positional;  // file arguments in order
};

// Parses argv[1..argc-1]. On false, error holds one line such as "unknown option --foo".
bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options,
                        std::string& error);

// The usage text (one line per option), generated from the option table.
std::string renderUsage(const char* program);
