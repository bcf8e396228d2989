#pragma once
// FXP program files as orbex-render reads them: the chunk kind ("FPCh", layout in
// vst/FxpHeader.h), whose chunk goes to the plug-in with effSetChunk (isPreset 1), as a host
// loads a program file. Every size is checked against the file before anything is taken from it.

#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/VstPlugin.h"
#include "vst/FxpHeader.h"

struct ProgramFile {
  static constexpr size_t kMaxFileBytes = 16u << 20;
  static constexpr size_t kHeaderBytes = FxpHeader::kSize;

  VstInt32 pluginId = 0;
  std::string name;
  std::vector<uint8_t> chunk;

  // False with a one-line error naming the path when the file is missing, is no chunk program,
  // or its chunk size does not fit the file.
  bool read(const std::string& path, std::string& error);
  bool parse(const std::vector<uint8_t>& bytes, const std::string& path, std::string& error);
};

// The plug-in's current program (effGetChunk, isPreset 1) as an FXP file under the program's
// name, as a host saves a program file.
bool saveProgramFile(VstPlugin& plugin, const std::string& path, std::string& error);

// Reads the file and gives its chunk to the plug-in: false (with the error) when the program
// belongs to another plug-in, the plug-in keeps no chunks, or it refuses the chunk.
bool loadProgramFile(VstPlugin& plugin, const std::string& path, std::string& programName,
                     std::string& error);
