/*
 * Takes the plug-in from a path on disk to a resumed instance with its state set, and writes that
 * state back to files. The calls build on each other: resolvePluginPath yields the path that
 * loadPlugin opens, applyStateOptions works on the resumed instance, and saveStateFiles reads back
 * whatever state it then holds. A step ends at its first failure with the reason in error. The two
 * byte-level file functions also serve the FXP program files.
 */
#include "host/render/PluginSetup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/render/ProgramFile.h"
#include "host/render/ProgramFolder.h"
#include "vst/RandomSeed.h"

namespace {

// The plug-in's file name on this system (Orbex.so, Orbex.dll), from the build.
constexpr const char* kPluginFileName = ORBEX_PLUGIN_FILE_NAME;

// Bank chunks are at most a few hundred kilobytes; anything far larger is not one.
constexpr size_t kMaxChunkFileBytes = 16u << 20;

// stat follows symbolic links, so a link to a regular file counts as a file, while a folder or a
// device does not.
bool isFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool resolvePluginPath(const RenderOptions& options, std::string& path, std::string& error) {
  // A given path is final: when it names no file, the search beside the program is not tried
  // instead.
  if (!options.pluginPath.empty()) {
    path = options.pluginPath;
    if (!isFile(path)) {
      error = "no plug-in file " + path;
      return false;
    }
    return true;
  }
  std::string folder = programFolder();
  if (!folder.empty()) {
    // Joined with the system's own separator.
    const std::filesystem::path beside(folder);
    // The parent folder comes first. For a program in /b/render the candidates are /b/render/../
    // and then /b/render/, each with the plug-in's name; the ".." stays in the returned path.
    for (const std::filesystem::path& place :
         {beside / ".." / kPluginFileName, beside / kPluginFileName}) {
      const std::string candidate = place.string();
      if (isFile(candidate)) {
        path = candidate;
        return true;
      }
    }
  }
  error = std::string("no ") + kPluginFileName + " found beside this program; give --plugin PATH";
  return false;
}

bool loadPlugin(VstPlugin& plugin, const std::string& path, const RenderOptions& options,
                std::string& error) {
  VstHost& host = plugin.host();
  // The host's answers are filled in before load, because a VST 2 plug-in may already query its
  // host from its entry point.
  host.productString = "orbex-render";
  host.vendorString = "Orbex";
  // Rendering calls the plug-in's idle after every block, as a host's timer would.
  host.canDoYes.insert("supplyIdle");
  host.time.sampleRate = options.sampleRate;
  if (!plugin.load(path)) {
    error = plugin.error();
    return false;
  }
  plugin.open();
  plugin.setSampleRate(static_cast<float>(options.sampleRate));
  plugin.setBlockSize(options.blockSize);
  plugin.prepareBuffers(options.blockSize);
  // The seed goes in before resume, so that it is in place when the plug-in first starts up.
  // options is const, so the plug-in gets a pointer to a local copy. An answer other than 1 means
  // the request is not supported.
  if (options.seeded) {
    uint32_t seed = options.seed;
    if (plugin.vendorSpecific(kRandomSeedRequest, kRandomSeedKind, &seed, 0.0f) != 1) {
      error = "the plug-in cannot be seeded (--seed)";
      return false;
    }
  }
  plugin.resume();
  return true;
}

bool readFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& error) {
  // Opening at the end makes tellg report the file's size; the seekg below goes back before
  // reading.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    error = "cannot open " + path + ": " + strerror(errno);
    return false;
  }
  std::streamoff size = file.tellg();
  // tellg gives -1 on failure, so the sign is tested before the cast, which would turn it into a
  // huge number. A file of exactly maxBytes passes.
  if (size < 0 || static_cast<uint64_t>(size) > maxBytes) {
    error = path + " is too large";
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  file.seekg(0);
  // An empty file succeeds with no bytes; callers that need content check for that themselves.
  if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size)) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

bool applyStateOptions(VstPlugin& plugin, const RenderOptions& options,
                       const std::string& programPath, std::string& programName,
                       std::string& error) {
  if (!options.bankChunkPath.empty()) {
    std::vector<uint8_t> chunk;
    if (!readFileBytes(options.bankChunkPath, kMaxChunkFileBytes, chunk, error)) return false;
    if (chunk.empty()) {
      error = options.bankChunkPath + " is empty";
      return false;
    }
    if (!plugin.hasFlag(effFlagsProgramChunks)) {
      error = "the plug-in keeps no chunks, so " + options.bankChunkPath + " cannot be loaded";
      return false;
    }
    if (plugin.setChunk(chunk, false) == 0) {
      error = "the plug-in refused the bank chunk " + options.bankChunkPath;
      return false;
    }
  }
  // The bank covers all programs, so loading it after the program file could overwrite that
  // program.
  if (!programPath.empty() && !loadProgramFile(plugin, programPath, programName, error))
    return false;
  for (const ParamSetting& setting : options.params) {
    VstInt32 index = plugin.findParameter(setting.name);
    // An unknown name ends the loop, but the parameters set before it keep their new values.
    if (index < 0) {
      error = "the plug-in has no parameter named '" + setting.name + "'";
      return false;
    }
    plugin.setParameter(index, setting.value);
  }
  return true;
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // The flush belongs to the test: a full disk may show up only when buffered bytes are pushed
  // out, and the destructor would drop that error.
  if (!file ||
      !file.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size())) ||
      !file.flush()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool saveBankChunk(VstPlugin& plugin, const std::string& path, std::string& error) {
  std::vector<uint8_t> chunk = plugin.getChunk(false);
  // Checked before the file is opened, so a missing chunk leaves an existing file at path
  // untouched.
  if (chunk.empty()) {
    error = "the plug-in gave no bank chunk to save";
    return false;
  }
  return writeFileBytes(path, chunk, error);
}

bool saveStateFiles(VstPlugin& plugin, const RenderOptions& options, std::string& error) {
  if (!options.saveChunkPath.empty() && !saveBankChunk(plugin, options.saveChunkPath, error))
    return false;
  return options.saveProgramPath.empty() || saveProgramFile(plugin, options.saveProgramPath, error);
}
