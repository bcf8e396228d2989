// Finding, loading and preparing the plug-in for orbex-render, and applying the options that
// set its state (bank chunk, parameters by name). Each step answers false with a one-line
// error text.
#pragma once

#include <string>

#include "host/lib/RenderOptions.h"
#include "host/lib/VstPlugin.h"

// The plug-in path: options.pluginPath when given, otherwise the Orbex.so of the build tree
// beside this program (<dir of exe>/../Orbex.so, then <dir of exe>/Orbex.so).
bool resolvePluginPath(const RenderOptions& options, std::string& path, std::string& error);

// Configures the host as orbex-render presents itself, loads the plug-in, runs effOpen,
// effSetSampleRate and effSetBlockSize, prepares buffers of one block and resumes it. A plug-in
// may load a starter program at its first resume, so the state options go after this step.
bool loadPlugin(VstPlugin& plugin, const std::string& path, const RenderOptions& options,
                std::string& error);

// On a loaded, resumed plug-in: --bank-chunk, then the program file (when programPath is not
// empty; programName then receives the name its header carries), then every --param in order,
// so the parameters given last win over every program.
bool applyStateOptions(VstPlugin& plugin, const RenderOptions& options,
                       const std::string& programPath, std::string& programName,
                       std::string& error);

// --save-chunk: the bank chunk (effGetChunk, isPreset 0) into the file.
bool saveBankChunk(VstPlugin& plugin, const std::string& path, std::string& error);
// --save-chunk and --save-program, those that are given.
bool saveStateFiles(VstPlugin& plugin, const RenderOptions& options, std::string& error);

// The bytes as the whole file; false with an error naming the path otherwise.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// The whole file, at most maxBytes; false with an error naming the path otherwise.
bool readFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& error);
