/*
 * Converts between FXP files and the plug-in's program chunk. Loading reads the whole file, lets
 * parse check and split it, and hands the chunk over once the plug-in id matches. Saving goes the
 * other way, putting a header built from the plug-in's answers before the chunk.
 */
#include "host/render/ProgramFile.h"

#include "host/render/PluginInfo.h"
#include "host/render/PluginSetup.h"

bool ProgramFile::parse(const std::vector<uint8_t>& bytes, const std::string& path,
                        std::string& error) {
  // FxpHeader::read gets a bare pointer without a length, so this check must come first.
  if (bytes.size() < kHeaderBytes) {
    error = path + " is not an FXP program file";
    return false;
  }
  const FxpHeader header = FxpHeader::read(bytes.data());
  if (header.magic != FxpHeader::kMagic) {
    error = path + " is not an FXP program file";
    return false;
  }
  if (header.kind != FxpHeader::kChunkKind) {
    error = path + " is not a chunk program (its kind is '" +
            fourCharText(static_cast<VstInt32>(header.kind)) + "', orbex-render loads 'FPCh')";
    return false;
  }
  pluginId = static_cast<VstInt32>(header.pluginId);
  name = header.name;
  // Control characters would break up the line the name is printed on. The cast matters where char
  // is signed: bytes from 0x80 up would be negative and be replaced too.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  const uint32_t chunkSize = header.chunkSize;
  const size_t available = bytes.size() - kHeaderBytes;
  // With 500 bytes after the header, a chunk size of 500 passes and 501 fails. A size of 400 takes
  // the first 400 bytes and ignores the rest.
  if (chunkSize == 0 || chunkSize > available) {
    error = path + ": its chunk size " + std::to_string(chunkSize) + " does not fit the " +
            std::to_string(available) + " bytes after the header";
    return false;
  }
  chunk.assign(bytes.begin() + kHeaderBytes, bytes.begin() + kHeaderBytes + chunkSize);
  return true;
}

bool ProgramFile::read(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readFileBytes(path, kMaxFileBytes, bytes, error)) return false;
  return parse(bytes, path, error);
}

bool saveProgramFile(VstPlugin& plugin, const std::string& path, std::string& error) {
  const std::vector<uint8_t> chunk = plugin.getChunk(true);
  if (chunk.empty()) {
    error = "the plug-in gave no program chunk to save";
    return false;
  }
  FxpHeader header;
  header.pluginId = static_cast<uint32_t>(plugin.uniqueId());
  header.name = plugin.programName();
  // parse checks this size against the bytes that follow the header, so it must match what is
  // appended below.
  header.chunkSize = static_cast<uint32_t>(chunk.size());
  std::vector<uint8_t> bytes(ProgramFile::kHeaderBytes);
  header.write(bytes.data());
  bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  return writeFileBytes(path, bytes, error);
}

bool loadProgramFile(VstPlugin& plugin, const std::string& path, std::string& programName,
                     std::string& error) {
  ProgramFile program;
  if (!program.read(path, error)) return false;
  if (program.pluginId != plugin.uniqueId()) {
    error = path + " is a program of the plug-in '" + fourCharText(program.pluginId) +
            "', not of '" + fourCharText(plugin.uniqueId()) + "'";
    return false;
  }
  if (!plugin.hasFlag(effFlagsProgramChunks)) {
    error = "the plug-in keeps no chunks, so " + path + " cannot be loaded";
    return false;
  }
  if (plugin.setChunk(program.chunk, true) == 0) {
    error = "the plug-in refused the program " + path;
    return false;
  }
  // Set after the plug-in has accepted the chunk; on failure the caller's string stays as it was.
  programName = program.name;
  return true;
}
