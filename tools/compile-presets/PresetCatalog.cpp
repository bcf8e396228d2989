/*
 * Builds the vocabulary of program texts: a map of settable names and a map of refused names with
 * their reasons. The constructor first enters the parameters of the labelled modules under
 * qualified names, then gives those the host sees their host names, so the second step relies on
 * the first. The name map holds positions in the parameter vector, and lookups return pointers
 * into that vector, which stays unchanged after construction. Modules are matched by the address
 * of their parameter table, which is also how the coverage check compares the labels with the
 * plug-in's registry.
 */
#include "PresetCatalog.h"

#include <algorithm>
#include <cctype>

#include "engine/effects/Chorus.h"
#include "engine/filter/VoiceFilter.h"
#include "engine/voice/SynGloIns.h"
#include "plugin/OrbexPlugin.h"
#include "plugin/ProgramChunks.h"

namespace {

constexpr const char* kVersionName = "Version";
constexpr const char* kReservedHostName = "reserved";
constexpr size_t kHostNameSize = 64;  // the plug-in writes at most 24 bytes

struct ModuleLabel {
  const char* label;
  // A lambda without captures converts to this plain function pointer, so the list can be a
  // constant while the module itself is fetched from whichever plug-in the catalog is built for.
  ModuleBase* (*module)(OrbexPlugin& plugin);
};

// Every module that programs store and whose parameters a sound designer sets. The chorus's
// own LFOs are stored too, but the chorus sets them from its speed and spread.
const ModuleLabel kModuleLabels[] = {
    {"Synth", [](OrbexPlugin& p) -> ModuleBase* { return &p.synGloIns(); }},
    {"Osc 1", [](OrbexPlugin& p) -> ModuleBase* { return &p.wavetable(0); }},
    {"Osc 2", [](OrbexPlugin& p) -> ModuleBase* { return &p.wavetable(1); }},
    {"Osc 1 Pitch", [](OrbexPlugin& p) -> ModuleBase* { return &p.orbexVoice(0).oscillator(0); }},
    {"Osc 2 Pitch", [](OrbexPlugin& p) -> ModuleBase* { return &p.orbexVoice(0).oscillator(1); }},
    {"Amp Env", [](OrbexPlugin& p) -> ModuleBase* { return &p.orbexVoice(0).ampEnvelope(); }},
    {"Filter Env", [](OrbexPlugin& p) -> ModuleBase* { return &p.orbexVoice(0).filterEnvelope(); }},
    {"LFO 1", [](OrbexPlugin& p) -> ModuleBase* { return &p.orbexVoice(0).lfo(0); }},
    {"LFO 2", [](OrbexPlugin& p) -> ModuleBase* { return &p.orbexVoice(0).lfo(1); }},
    {"LFO 3", [](OrbexPlugin& p) -> ModuleBase* { return &p.orbexVoice(0).lfo(2); }},
    {"Glide", [](OrbexPlugin& p) -> ModuleBase* { return &p.orbexVoice(0).glide(); }},
    {"Distortion", [](OrbexPlugin& p) -> ModuleBase* { return &p.orbexVoice(0).distortion(); }},
    {"Filter", [](OrbexPlugin& p) -> ModuleBase* { return &p.orbexVoice(0).filter(); }},
    {"Chorus", [](OrbexPlugin& p) -> ModuleBase* { return &p.orbexInstrument().chorus(); }},
};

// Parameters a program stores but a text may not set.
struct LeftOut {
  // Must equal a label of the module list exactly; an entry with another label would match nothing
  // and refuse nothing.
  const char* label;
  // First and last are parameter indices in the module's table, both included, so a single
  // parameter has the same number twice.
  int32_t first;
  int32_t last;
  const char* reason;
};

// Routes are indexed from 0, so the count of evaluated routes is also the index of the first
// silent one: with four evaluated, 0 to 3 sound and the refused range begins at 4.
constexpr int32_t kFirstSilentRoute = SynGloIns::kEvaluatedRoutes;
constexpr int32_t kLastRoute = SynGloIns::kRoutes - 1;
const LeftOut kLeftOut[] = {
    {"Synth", SynGloIns::kModSource + kFirstSilentRoute, SynGloIns::kModSource + kLastRoute,
     "only routes 1 to 4 sound"},
    {"Synth", SynGloIns::kModAmount + kFirstSilentRoute, SynGloIns::kModAmount + kLastRoute,
     "only routes 1 to 4 sound"},
    {"Synth", SynGloIns::kModDestination + kFirstSilentRoute,
     SynGloIns::kModDestination + kLastRoute, "only routes 1 to 4 sound"},
    {"Filter", VoiceFilter::kType, VoiceFilter::kType,
     "the plug-in sets it from 'Filter Type'; write that instead"},
};

// A null name becomes an empty string, which addModule skips. Only trailing spaces go; leading
// ones stay part of the name.
std::string trimEnd(const char* text) {
  std::string name = text ? text : "";
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string lower(std::string text) {
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // which a signed char above 127 would give.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Counts the single-character insertions, deletions and substitutions between two strings, keeping
// one row of the usual table. After round i, row[j] is the distance from the first i characters of
// a to the first j of b: "cutof" to "cutoff" ends at 1.
size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, because the next column needs it as its diagonal
      // neighbour.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

const LeftOut* leftOut(const std::string& label, int32_t index) {
  for (const LeftOut& entry : kLeftOut)
    if (label == entry.label && index >= entry.first && index <= entry.last) return &entry;
  return nullptr;
}

}  // namespace

PresetCatalog::PresetCatalog(OrbexPlugin& plugin) {
  for (const ModuleLabel& label : kModuleLabels) addModule(label.label, label.module(plugin));
  // Has to come after the loop: it searches the parameters already entered and renames them.
  nameHostParameters(plugin);
  Chorus& chorus = plugin.orbexInstrument().chorus();
  for (int32_t k = 0; k < Chorus::kLfoCount; ++k) derivedTables_.push_back(chorus.lfo(k).table());
}

bool PresetCatalog::coversStoredModules(const OrbexPlugin& plugin, std::string& problem) const {
  for (size_t a = 0; a < modules_.size(); ++a) {
    for (size_t b = a + 1; b < modules_.size(); ++b) {
      // Two labels on one table would give the same stored parameter two names, and the check for
      // repeated lines could not see that they collide.
      if (modules_[a].second->table() != modules_[b].second->table()) continue;
      problem = "the modules labelled '" + modules_[a].first + "' and '" + modules_[b].first +
                "' share one parameter table";
      return false;
    }
  }
  const ModuleRegistry& registry = plugin.moduleRegistry();
  for (int32_t g = ProgramChunks::kFirstProgramGroup; g < registry.groupCount(); ++g) {
    const ModuleGroup* group = registry.group(g);
    // The first module stands for its whole group. A missing or empty group, or a module without a
    // table, has no parameters to name and is passed over.
    const ModuleBase* first = group ? group->first() : nullptr;
    const ParamTable* table = first ? first->table() : nullptr;
    if (!table) continue;
    const bool labelled = std::any_of(modules_.begin(), modules_.end(), [table](const auto& m) {
      return m.second->table() == table;
    });
    const bool derived =
        std::find(derivedTables_.begin(), derivedTables_.end(), table) != derivedTables_.end();
    if (labelled || derived) continue;
    const uint32_t tag = group->tag;
    // The tag packs four characters with the first in the highest byte: 0x41424344 reads "ABCD".
    const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                          static_cast<char>(tag >> 8), static_cast<char>(tag), '\0'};
    problem = "programs store module '" + std::string(name) + "' (group " + std::to_string(g) +
              ") but no label of the compiler names it";
    return false;
  }
  return true;
}

void PresetCatalog::addModule(const std::string& label, ModuleBase* module) {
  ParamTable* table = module ? module->table() : nullptr;
  if (!table) return;
  modules_.emplace_back(label, module);
  // Counted in a pass of its own so that the first of several equal names already gets a number:
  // two parameters "Frequency" become "Frequency 1" and "Frequency 2", while a name used once
  // stays bare.
  std::map<std::string, int32_t> uses;
  for (int32_t i = 0; i < table->paramCount(); ++i) ++uses[trimEnd(table->at(0, i).name())];
  std::map<std::string, int32_t> seen;
  for (int32_t i = 0; i < table->paramCount(); ++i) {
    const ParamDesc& parameter = table->at(0, i);
    const std::string name = trimEnd(parameter.name());
    if (name.empty()) continue;
    // Numbered before the filters below, so a parameter that is skipped or refused still uses up
    // its number and the others keep their place in table order.
    const int32_t number = ++seen[name];
    const std::string qualified =
        label + ": " + name + (uses[name] > 1 ? " " + std::to_string(number) : "");
    const ParamKind kind = parameter.kind();
    // These kinds get no entry in either map, so find reports their names as unknown instead of
    // giving a reason.
    if (kind == ParamKind::None || kind == ParamKind::FloatArray) continue;
    if (kind == ParamKind::Text) {
      refused_[qualified] = "holds a text, not a sound setting (a program's name is its file name)";
      continue;
    }
    if (name == kVersionName) {
      refused_[qualified] = "the module's version is not a sound setting";
      continue;
    }
    if (const LeftOut* entry = leftOut(label, i)) {
      refused_[qualified] = entry->reason;
      continue;
    }
    PresetParameter entry;
    entry.name = qualified;
    entry.module = module;
    entry.index = i;
    // The size before the push is the position the new entry is about to take.
    byName_[qualified] = parameters_.size();
    parameters_.push_back(entry);
  }
}

void PresetCatalog::nameHostParameters(OrbexPlugin& plugin) {
  for (int32_t entry = 0; entry < OrbexPlugin::kVisibleParamCount; ++entry) {
    char text[kHostNameSize] = {};
    plugin.getParameterName(entry, text);
    const std::string hostName = text;
    const PluginBase::ResolvedParameter host = plugin.resolveHostParameter(entry);
    if (hostName.empty() || hostName == kReservedHostName || !host.module) continue;
    for (size_t i = 0; i < parameters_.size(); ++i) {
      PresetParameter& parameter = parameters_[i];
      // Comparing tables and not module addresses lets a host entry match even when it resolves to
      // another module instance that uses the same table.
      if (parameter.module->table() != host.module->table() || parameter.index != host.parameter)
        continue;
      // The old name must leave the map and be recorded as refused before the line below replaces
      // it. Should two host entries resolve to one parameter, the later name wins and the earlier
      // one is refused.
      byName_.erase(parameter.name);
      refused_[parameter.name] = "a host parameter; write it by its host name '" + hostName + "'";
      parameter.name = hostName;
      parameter.hostEntry = entry;
      byName_[hostName] = i;
    }
  }
}

// The match is exact, including case; lower case is used only to look for a suggestion. Refused
// names are tried before guessing, so they get their own reason.
const PresetParameter* PresetCatalog::find(const std::string& name, std::string& reason) const {
  const auto known = byName_.find(name);
  if (known != byName_.end()) return &parameters_[known->second];
  const auto refused = refused_.find(name);
  if (refused != refused_.end()) {
    reason = "'" + name + "' cannot be set: " + refused->second;
    return nullptr;
  }
  reason = "unknown parameter '" + name + "'";
  const std::string wanted = lower(name);
  size_t best = std::string::npos;
  const std::string* nearest = nullptr;
  for (const auto& [candidate, index] : byName_) {
    const size_t distance = editDistance(wanted, lower(candidate));
    if (distance < best) {
      best = distance;
      nearest = &candidate;
    }
  }
  // The suggestion may differ by three characters, or by a third of the written name if that is
  // more: up to 6 edits for 18 characters, 3 for a name of 6. On equal distance the alphabetically
  // first candidate stays, as only a smaller distance replaces it.
  if (nearest && best <= std::max<size_t>(3, wanted.size() / 3))
    reason += " (did you mean '" + *nearest + "'?)";
  return nullptr;
}
