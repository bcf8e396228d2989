#pragma once
// What Orbex makes that a listener hears or a host stores, reduced to hashes: for every factory
// program a short seeded phrase, its program and bank chunks and the FXP file it saves; and the
// demo song played by its three channel programs. Everything runs in this process, each sound in
// a fresh instance (with settings of its own) whose random generator is seeded, so the bytes repeat
// exactly from run to run. A hash is FNV-1a (64 bits) over the bytes (float samples as they lie in
// memory).
//
// The recorded hashes live in golden-hashes.txt beside this file; `make golden-update` rewrites
// it (see GoldenMain.cpp).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/PluginRig.h"

namespace golden {

using Facts = std::map<std::string, std::string>;  // key -> 16 hex digits

struct FactoryProgram {
  std::string key;  // "Bank/Name", or "Name" for the starter set
  std::string path;
};
// Every program file of the built library, in a fixed order.
std::vector<FactoryProgram> factoryPrograms();

// The facts of one program: "<key>|audio", "<key>|program-chunk", "<key>|bank-chunk",
// "<key>|fxp". Empty with `error` set when the program cannot be loaded.
Facts programFacts(const FactoryProgram& program, std::string& error);
// "demo|audio": the demo song through its channel programs, as scripts/demo.sh plays it.
Facts demoFacts(std::string& error);

// The sounds the "|audio" facts hash (rendered with the CPU's widest voice lanes), here with the
// voices rendered at `laneWidth` (1: each voice through its own chain). Empty with `error` set
// when they cannot be played. The demo is its interleaved stereo frames.
testsupport::Rendered programAudio(const FactoryProgram& program, int32_t laneWidth,
                                   std::string& error);
std::vector<float> demoAudio(int32_t laneWidth, std::string& error);

// The recorded facts, and writing them (sorted, one "key<TAB>hash" per line).
Facts readRecorded(const std::string& path);
bool writeRecorded(const std::string& path, const Facts& facts);
std::string recordedPath();

}  // namespace golden
