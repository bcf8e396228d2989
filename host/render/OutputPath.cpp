/*
 * Refuses a render whose WAV output would land on another file of the same run. checkOutputPath
 * pairs each such path with a text for its role, then compares the output with them in turn
 * through sameFile and stops at the first clash.
 */
#include "host/render/OutputPath.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "host/render/FileIdentity.h"

namespace {

bool sameFile(const std::string& a, const std::string& b) {
  FileMatch match = matchExistingFiles(a, b);
  if (match != FileMatch::kNotBothThere) return match == FileMatch::kSame;
  // Not both there yet (only the outputs may be missing): the same place by their real paths.
  std::error_code failedA, failedB;
  // Links are resolved in the part of the path that exists and the rest is normalised, so
  // /tmp/x/../a.wav equals /tmp/a.wav when only the folders exist.
  std::filesystem::path realA = std::filesystem::weakly_canonical(a, failedA);
  std::filesystem::path realB = std::filesystem::weakly_canonical(b, failedB);
  // A path that cannot be resolved counts as different.
  return !failedA && !failedB && realA == realB;
}

}  // namespace

bool checkOutputPath(const RenderOptions& options, const std::string& pluginPath,
                     std::string& error) {
  // The caller must have made sure of at least two positional arguments.
  const std::string& output = options.positional[1];
  std::vector<std::pair<std::string, std::string>> others = {
      {options.positional[0], "the MIDI file"}, {pluginPath, "the plug-in"}};
  if (!options.programPath.empty()) others.push_back({options.programPath, "the program file"});
  for (const ChannelProgram& given : options.channelPrograms)
    others.push_back({given.path, "the program file of channel " + std::to_string(given.channel)});
  if (!options.bankChunkPath.empty())
    others.push_back({options.bankChunkPath, "the bank chunk file"});
  if (!options.saveChunkPath.empty())
    others.push_back({options.saveChunkPath, "the --save-chunk file"});
  for (const auto& [path, role] : others) {
    if (sameFile(output, path)) {
      error = "the output " + output + " is " + role + "; give the WAV file another name";
      return false;
    }
  }
  return true;
}
