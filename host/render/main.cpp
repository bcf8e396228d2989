// orbex-render: a command-line VST 2 host. It prints what a plug-in announces (--info), lists
// its programs (--list-programs), or renders a Standard MIDI File through it into a WAV file,
// with one instance for the whole song or, with --channel-program, one instance per channel
// given a program of its own (and one more for the other channels when they play), mixed; or
// draws the plug-in's editor into a PNG file (--snapshot).
//
// Exit status: 0 done; 2 bad input (options, numbers, missing or malformed files, a plug-in
// that cannot be loaded or refuses a chunk, an output that is one of the inputs); 1 the output
// could not be written, or the render was interrupted (SIGINT, SIGTERM, SIGHUP), and no WAV
// file is left at its path. Every failure is one line on standard error.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "host/lib/MidiFile.h"
#include "host/lib/RenderOptions.h"
#include "host/lib/SongRenderer.h"
#include "host/lib/VstPlugin.h"
#include "host/lib/WavWriter.h"
#include "host/render/EditorSnapshotFile.h"
#include "host/render/Interruption.h"
#include "host/render/OutputPath.h"
#include "host/render/PluginInfo.h"
#include "host/render/PluginSetup.h"
#include "host/render/Terminal.h"

namespace {

constexpr int kExitBadInput = 2;
constexpr int kExitFailed = 1;
constexpr const char* kProgram = "orbex-render";

int failWith(int status, const std::string& message) {
  fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return status;
}

// A bar on standard error, redrawn in place when the percentage moves; only on a terminal.
class ProgressBar {
 public:
  ProgressBar() : enabled(standardErrorIsTerminal()) {}
  void update(int64_t done, int64_t total) {
    if (!enabled || total <= 0) return;
    int percent = static_cast<int>(done * 100 / total);
    if (percent == shown) return;
    shown = percent;
    constexpr int kWidth = 40;
    int filled = percent * kWidth / 100;
    fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
            std::string(kWidth - filled, ' ').c_str(), percent);
    fflush(stderr);
  }
  void finish() {
    if (enabled && shown >= 0) fputs("\n", stderr);
  }

 private:
  bool enabled;
  int shown = -1;
};

const char* formatName(WavFormat format) {
  switch (format) {
    case WavFormat::kPcm16:
      return "16-bit";
    case WavFormat::kPcm24:
      return "24-bit";
    case WavFormat::kFloat32:
      return "float";
  }
  return "?";
}

// The plug-in the options name, loaded, with the state options (bank chunk, program,
// parameters) applied; `path` is where it was found.
bool openWithState(VstPlugin& plugin, const RenderOptions& options, std::string& path,
                   std::string& error) {
  if (!resolvePluginPath(options, path, error) || !loadPlugin(plugin, path, options, error))
    return false;
  std::string programName;
  return applyStateOptions(plugin, options, options.programPath, programName, error);
}

int runInfo(const RenderOptions& options) {
  RenderOptions target = options;
  if (options.positional.size() > 1) return failWith(kExitBadInput, "--info takes one plug-in");
  if (options.positional.size() == 1) {
    if (!options.pluginPath.empty())
      return failWith(kExitBadInput, "give the plug-in either with --plugin or after --info");
    target.pluginPath = options.positional[0];
  }
  VstPlugin plugin;
  std::string path, error;
  if (!openWithState(plugin, target, path, error)) return failWith(kExitBadInput, error);
  printPluginInfo(plugin, path, stdout);
  return 0;
}

int runListPrograms(const RenderOptions& options) {
  if (!options.positional.empty())
    return failWith(kExitBadInput, "--list-programs takes no file arguments");
  VstPlugin plugin;
  std::string path, error;
  if (!openWithState(plugin, options, path, error)) return failWith(kExitBadInput, error);
  printProgramList(plugin, stdout);
  if (!saveStateFiles(plugin, options, error)) return failWith(kExitFailed, error);
  return 0;
}

// --snapshot: the editor of the plug-in, with the state options applied, as a PNG file.
int runSnapshot(const RenderOptions& options) {
  if (!options.positional.empty())
    return failWith(kExitBadInput, "--snapshot takes no file arguments");
  VstPlugin plugin;
  std::string path, error;
  if (!openWithState(plugin, options, path, error)) return failWith(kExitBadInput, error);
  switch (writeEditorSnapshot(plugin, options.snapshotPage - 1, options.zoomPercent,
                              options.snapshotPath, error)) {
    case SnapshotResult::kWritten:
      return 0;
    case SnapshotResult::kNotSupported:
      return failWith(kExitBadInput, error);
    case SnapshotResult::kWriteFailed:
      break;
  }
  return failWith(kExitFailed, error);
}

// Without song and output: only set the state and save it (--save-chunk, --save-program).
int runStateOnly(const RenderOptions& options) {
  VstPlugin plugin;
  std::string path, error;
  if (!openWithState(plugin, options, path, error)) return failWith(kExitBadInput, error);
  if (!saveStateFiles(plugin, options, error)) return failWith(kExitFailed, error);
  return 0;
}

// The instances of a render: one per --channel-program, each hearing only its channel, and
// the main one (with --program) for every other channel, left out when channel programs are
// given and the song has nothing on the remaining channels.
struct RenderInstance {
  std::unique_ptr<VstPlugin> plugin = std::make_unique<VstPlugin>();
  uint16_t channelMask = 0xffff;
  std::string programPath;
  std::string programName;
};

std::string channelText(uint16_t mask) {
  if (mask == 0xffff) return "all channels";
  std::string text;
  for (int channel = 0; channel < 16; ++channel) {
    if (!(mask & (1u << channel))) continue;
    text += (text.empty() ? "channel " : ",") + std::to_string(channel + 1);
  }
  return text;
}

std::vector<RenderInstance> planInstances(const RenderOptions& options, const MidiFile& song) {
  std::vector<RenderInstance> instances;
  uint16_t claimed = 0;
  for (const ChannelProgram& given : options.channelPrograms) {
    RenderInstance instance;
    instance.channelMask = static_cast<uint16_t>(1u << (given.channel - 1));
    instance.programPath = given.path;
    claimed |= instance.channelMask;
    instances.push_back(std::move(instance));
  }
  bool othersPlay = claimed == 0;
  for (const MidiEvent& event : song.events())
    if (!(claimed & (1u << event.channel()))) othersPlay = true;
  if (othersPlay) {
    RenderInstance main;
    main.channelMask = static_cast<uint16_t>(~claimed);
    main.programPath = options.programPath;
    instances.insert(instances.begin(), std::move(main));
  }
  return instances;
}

int runRender(const RenderOptions& options) {
  const std::string& songPath = options.positional[0];
  const std::string& outPath = options.positional[1];
  MidiFile song;
  if (!song.load(songPath)) return failWith(kExitBadInput, songPath + ": " + song.error());

  std::string path, error;
  if (!resolvePluginPath(options, path, error) || !checkOutputPath(options, path, error))
    return failWith(kExitBadInput, error);
  std::vector<RenderInstance> instances = planInstances(options, song);
  SongRenderer renderer(song, options.sampleRate, options.blockSize, options.tailSeconds);
  for (RenderInstance& instance : instances) {
    VstPlugin& plugin = *instance.plugin;
    if (!loadPlugin(plugin, path, options, error)) return failWith(kExitBadInput, error);
    if (!applyStateOptions(plugin, options, instance.programPath, instance.programName, error))
      return failWith(kExitBadInput, error);
    if (plugin.numOutputs() <= 0) return failWith(kExitBadInput, "the plug-in has no outputs");
    renderer.addInstance(&plugin, instance.channelMask);
  }
  if (renderer.totalFrames() < 0)
    return failWith(kExitBadInput, songPath + ": the song is too long to render");

  catchInterruptions();  // from the moment a temporary exists
  WavWriter wav;
  if (!wav.open(outPath, options.sampleRate, renderer.outputChannels(), options.format,
                renderer.totalFrames()))
    return failWith(kExitFailed, wav.error());

  for (RenderInstance& instance : instances) instance.plugin->startProcess();
  ProgressBar progress;
  auto started = std::chrono::steady_clock::now();
  auto writeUntilInterrupted = [&wav](const float* frames, size_t count) {
    return interruption() == 0 && wav.write(frames, count);
  };
  bool rendered = renderer.run(writeUntilInterrupted, [&progress](int64_t done, int64_t total) {
    progress.update(done, total);
  });
  double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  progress.finish();
  for (RenderInstance& instance : instances) {
    instance.plugin->stopProcess();
    instance.plugin->suspend();
  }
  if (interruption() != 0) return failWith(kExitFailed, "interrupted; no WAV file written");
  if (!rendered) return failWith(kExitFailed, wav.error().empty() ? renderer.error() : wav.error());
  if (renderer.eventsRefused() > 0)
    fprintf(stderr, "%s: %lld MIDI events refused (note-ons first): more than %zu at one frame\n",
            kProgram, static_cast<long long>(renderer.eventsRefused()),
            SongRenderer::kMaxEventsPerCall);
  if (!wav.close()) return failWith(kExitFailed, wav.error());
  if (!saveStateFiles(*instances.front().plugin, options, error))
    return failWith(kExitFailed, error);

  for (const RenderInstance& instance : instances) {
    if (instance.programPath.empty()) continue;
    printf("%s: program '%s' (%s)\n", channelText(instance.channelMask).c_str(),
           instance.programName.c_str(), instance.programPath.c_str());
  }
  double seconds = renderer.totalSeconds();
  char peakText[32];
  if (renderer.peak() > 0.0f)
    snprintf(peakText, sizeof(peakText), "%.1f dBFS", 20.0 * std::log10(renderer.peak()));
  else
    snprintf(peakText, sizeof(peakText), "-inf dBFS");
  printf("%s: %.2f s, %d Hz, %s, %s, peak %s, %.1fx realtime\n", outPath.c_str(), seconds,
         options.sampleRate, renderer.outputChannels() == 2 ? "stereo" : "mono",
         formatName(options.format), peakText, elapsed > 0.0 ? seconds / elapsed : 0.0);
  return 0;
}

int run(int argc, char** argv) {
  RenderOptions options;
  std::string error;
  if (!parseRenderOptions(argc, argv, options, error)) return failWith(kExitBadInput, error);
  if (options.help) {
    fputs(renderUsage(kProgram).c_str(), stdout);
    return 0;
  }
  if (!options.channelPrograms.empty() && (options.info || options.listPrograms))
    return failWith(kExitBadInput, "--channel-program applies to a render only");
  if (!options.channelPrograms.empty() &&
      (!options.saveChunkPath.empty() || !options.saveProgramPath.empty()))
    return failWith(kExitBadInput,
                    "--save-chunk and --save-program save one instance, so they cannot go with "
                    "--channel-program");
  if (!options.snapshotPath.empty() && (options.info || options.listPrograms))
    return failWith(kExitBadInput, "--snapshot cannot go with --info or --list-programs");
  if (!options.snapshotPath.empty()) return runSnapshot(options);
  if (options.info) return runInfo(options);
  if (options.listPrograms) return runListPrograms(options);
  if (options.positional.empty() &&
      (!options.saveChunkPath.empty() || !options.saveProgramPath.empty()))
    return runStateOnly(options);
  if (options.positional.size() != 2)
    return failWith(kExitBadInput, "expected SONG.mid OUT.wav (see --help)");
  return runRender(options);
}

}  // namespace

int main(int argc, char** argv) {
  useLfLineEnds();
  try {
    return run(argc, argv);
  } catch (const std::exception& failure) {
    return failWith(kExitFailed, failure.what());
  }
}
