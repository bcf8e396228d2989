// FXP program files: the bytes are a file's content. The in-memory parser (from a heap block of
// exactly their size) and the file loader must agree on the result and the chunk; then the file
// goes through the plug-in's own loadPresetFile into an Orbex instance holding a known sound. A
// failed load leaves that sound exactly as it was, and a load only succeeds for a file the
// parser accepts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "PluginFuzzSupport.h"
#include "platform/FileSystem.h"
#include "platform/TempFolder.h"
#include "plugin/FxpFile.h"
#include "plugin/OrbexPlugin.h"

namespace {

using fuzzsupport::writeFile;

using fuzzsupport::check;
using fuzzsupport::chunkOf;
using fuzzsupport::SilentBoxes;

constexpr const char* kIds = "QRTP,QRTQ,QRTL";

struct Fixture {
  Fixture() : use(boxes) {
    const std::string temp = platform::TempFolder::path();
    // One folder per process (parallel jobs do not share it), holding the one file rewritten
    // for every input: a load lists the file's folder to find its place.
    folder = temp + "/orbex-fuzz-fxp-" + std::to_string(getpid());
    platform::FileSystem::createDirectories(folder);
    path = folder + "/input.fxp";
    plugin = fuzzsupport::openWithKnownSound();
    known = chunkOf(*plugin, true);
  }
  ~Fixture() {
    std::remove(path.c_str());
    rmdir(folder.c_str());
  }
  SilentBoxes boxes;
  platform::MessageDialog::ScopedOverride use;
  std::string folder, path;
  OrbexPlugin* plugin = nullptr;
  std::vector<uint8_t> known;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  std::vector<uint8_t> parsed;
  const FxpFile::Result parsedResult = FxpFile::parse(bytes.get(), size, kIds, parsed);
  if (parsedResult != FxpFile::Result::Ok) check(parsed.empty());

  if (!writeFile(fixture.path, data, size)) return 0;
  std::vector<uint8_t> loaded;
  check(FxpFile::load(fixture.path.c_str(), kIds, loaded) == parsedResult);
  check(loaded == parsed);

  OrbexPlugin& plugin = *fixture.plugin;
  const VstInt32 knownSize = static_cast<VstInt32>(fixture.known.size());
  check(plugin.setChunk(fixture.known.data(), knownSize, true) == knownSize);
  const bool accepted = plugin.loadPresetFile(fixture.path.c_str());
  check(!plugin.isBlocked() && plugin.orbexInstrument().isEnabled());
  if (!accepted) check(chunkOf(plugin, true) == fixture.known);
  if (parsedResult != FxpFile::Result::Ok) check(!accepted);
  plugin.idle();  // shows (and frees) a queued load message
  return 0;
}
