/*
 * Compiles a program text by driving one headless plug-in and checks the result with another. The
 * text is parsed first, then its lines are applied in order to instrument 0, each followed by the
 * plug-in's own reaction to the change. Once the last line is in, the stored values are compared
 * with the written ones. The resulting program chunk is saved and loaded into a second instance,
 * whose chunk must be identical. The first failure ends the work with a message that begins with
 * the text's path.
 */
#include "PresetCompiler.h"

#include <map>
#include <memory>
#include <vector>

#include "DisplayValue.h"
#include "PresetCatalog.h"
#include "ProgramText.h"
#include "plugin/FxpFile.h"
#include "plugin/OrbexPlugin.h"
#include "vst/AEffect.h"

namespace {

constexpr float kSampleRate = 44100.0f;
constexpr int32_t kInstrument = 0;

// A headless instance as a tool makes one: opened, at a rate, resumed. The first resume scans
// the preset folder beside this program; there must be none, or its first program would be the
// starting sound instead of the plug-in's default.
std::unique_ptr<OrbexPlugin> freshPlugin(std::string& error) {
  auto plugin = std::make_unique<OrbexPlugin>(nullptr);
  plugin->open();
  plugin->setSampleRate(kSampleRate);
  plugin->resume();
  if (!plugin->isOpen()) {
    error = "the plug-in did not open";
    return nullptr;
  }
  if (!plugin->presetPath(kInstrument).empty()) {
    error = "the plug-in loaded " + plugin->presetPath(kInstrument) +
            " from a preset folder beside the compiler; programs must start from the default "
            "sound";
    return nullptr;
  }
  return plugin;
}

// Copies the bytes out of the plug-in's buffer so that they can be kept and compared later. An
// empty vector means that no chunk was delivered, which compileProgram treats as a failure to
// write.
std::vector<uint8_t> programChunk(OrbexPlugin& plugin) {
  void* data = nullptr;
  const int32_t size = plugin.getProgramChunk(kInstrument, &data);
  if (size <= 0 || !data) return {};
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

// The line points into the parsed text and the parameter into the catalog that is local to
// applyLines, so the parameter pointer may be followed only until that function returns.
struct AppliedLine {
  const ProgramLine* line;
  const PresetParameter* parameter;
  int32_t value;
};

std::string where(const ProgramSource& source, const ProgramLine& line) {
  return source.textPath + ":" + std::to_string(line.number) + ": ";
}

// Every line in order, each as one parameter change; a parameter may be named once.
bool applyLines(const ProgramSource& source, const ProgramText& text, OrbexPlugin& plugin,
                std::vector<AppliedLine>& applied, std::string& error) {
  PresetCatalog catalog(plugin);
  std::string problem;
  if (!catalog.coversStoredModules(plugin, problem)) {
    error = source.textPath + ": " + problem;
    return false;
  }
  // Keyed by the parameter found, with the line that first set it. A failed emplace leaves the old
  // entry in place, so the message can name that earlier line.
  std::map<const PresetParameter*, int> firstLine;
  for (const ProgramLine& line : text.lines) {
    std::string reason;
    const PresetParameter* parameter = catalog.find(line.name, reason);
    if (!parameter) {
      error = where(source, line) + reason;
      return false;
    }
    const auto [earlier, isNew] = firstLine.emplace(parameter, line.number);
    if (!isNew) {
      error = where(source, line) + "'" + line.name + "' is already set on line " +
              std::to_string(earlier->second);
      return false;
    }
    const ParamDesc& descriptor = parameter->module->table()->at(kInstrument, parameter->index);
    int32_t value = 0;
    if (!parseDisplayValue(descriptor, line.value, value, reason)) {
      error = where(source, line) + "'" + line.value + "' is no value of '" + line.name +
              "': " + reason;
      return false;
    }
    // Storing the value comes first, then the plug-in is told, so its reaction works from the new
    // value. Later lines are applied on top of whatever that reaction changed.
    parameter->module->setValue(kInstrument, parameter->index, value);
    plugin.parameterChanged(kInstrument, parameter->module, parameter->index);
    applied.push_back({&line, parameter, value});
  }
  // The plug-in's reactions to later lines may have moved an earlier one.
  for (const AppliedLine& entry : applied) {
    // Compares stored integers, not texts: if a line stored 10 and the reaction to a later line
    // left 12, the program is refused, and the message shows 12 as the parameter displays it.
    const PresetParameter& parameter = *entry.parameter;
    const int32_t now = parameter.module->value(kInstrument, parameter.index);
    if (now == entry.value) continue;
    const ParamDesc& descriptor = parameter.module->table()->at(kInstrument, parameter.index);
    error = where(source, *entry.line) + "'" + entry.line->name + " = " + entry.line->value +
            "' does not hold: the program ends with '" + displayOf(descriptor, now) + "'";
    return false;
  }
  return true;
}

}  // namespace

// Up to the save nothing is written to the output path. A failure after that can leave a file
// behind, which the caller in main removes.
bool compileProgram(const ProgramSource& source, std::string& error) {
  if (source.programName.empty() ||
      source.programName.size() > static_cast<size_t>(FxpFile::kNameLength)) {
    error = source.textPath + ": the program name '" + source.programName + "' must have 1 to " +
            std::to_string(FxpFile::kNameLength) + " characters";
    return false;
  }
  ProgramText text;
  if (!readProgramText(source.textPath, text, error)) return false;

  std::string failure;
  std::unique_ptr<OrbexPlugin> plugin = freshPlugin(failure);
  if (!plugin) {
    error = source.textPath + ": " + failure;
    return false;
  }
  std::vector<AppliedLine> applied;
  if (!applyLines(source, text, *plugin, applied, error)) return false;
  // The source is const, so the name is handed over as a writable copy with its own terminating
  // zero.
  std::vector<char> name(source.programName.begin(), source.programName.end());
  name.push_back('\0');
  plugin->setProgramName(name.data());

  // Taken after the name is set, so the chunk reflects the finished state of the instance, and it
  // is kept for the comparison at the end.
  const std::vector<uint8_t> chunk = programChunk(*plugin);
  const uint32_t uniqueId = static_cast<uint32_t>(plugin->getAeffect()->uniqueID);
  if (chunk.empty() ||
      !FxpFile::save(source.outputPath.c_str(), uniqueId, source.programName.c_str(), chunk.data(),
                     static_cast<int32_t>(chunk.size()))) {
    error = source.textPath + ": cannot write " + source.outputPath;
    return false;
  }

  // A new instance starts from the default sound, so any setting the file fails to carry shows up
  // as a difference in the chunks.
  std::unique_ptr<OrbexPlugin> check = freshPlugin(failure);
  if (!check || !check->loadPresetFile(source.outputPath.c_str())) {
    error = source.textPath + ": the plug-in does not load the program written to " +
            source.outputPath + (check ? "" : " (" + failure + ")");
    return false;
  }
  if (programChunk(*check) != chunk) {
    error = source.textPath + ": " + source.outputPath +
            " loads into a different sound than the one compiled";
    return false;
  }
  return true;
}
