#pragma once
// The names a program text may use, and the module parameter each one sets.
//
// Naming rule (presets/README.md says the same to sound designers):
// - A parameter the host sees (entries 0..59 of the host parameter table, other than the
//   "reserved" ones) is written by its host name: "Filter Cutoff", "Osc 2 Range 1".
// - Every other parameter of a module that programs store is written as "Module: Name", with
//   the module's label from the list below and the parameter's name as the module's table
//   names it, trailing blanks dropped: "Synth: Mod.Source 1", "Distortion: Type",
//   "Osc 2 Pitch: Semitone". Where a module's table gives several parameters the same name,
//   they are numbered in table order ("Synth: Mod.Dest. 2", "LFO 2: Frequency 1").
// - Left out: versions, texts (the program name is the file name), parameters the plug-in
//   derives from others, and routes the voices never evaluate; a line naming one of them
//   fails with the reason.
//
// Labels: Synth, Osc 1, Osc 2, Osc 1 Pitch, Osc 2 Pitch, Amp Env, Filter Env, LFO 1, LFO 2,
// LFO 3, Glide, Distortion, Filter, Chorus.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "modules/ModuleBase.h"

class OrbexPlugin;

struct PresetParameter {
  std::string name;  // as a program text writes it
  ModuleBase* module = nullptr;
  int32_t index = -1;
  int32_t hostEntry = -1;  // host parameter index, -1 for a parameter the host does not see
};

class PresetCatalog {
 public:
  // Reads the names from an opened plug-in: its host parameter table and its module tables.
  explicit PresetCatalog(OrbexPlugin& plugin);

  // The parameter a text names, or null with `reason` saying why the name is refused (unknown,
  // with the nearest known name; a host parameter written by its module name; left out).
  const PresetParameter* find(const std::string& name, std::string& reason) const;
  const std::vector<PresetParameter>& parameters() const { return parameters_; }
  // True when every module a program stores (the registry's groups from the first program
  // group on) is either labelled here or set by the plug-in from others, and no two labels
  // share a table; otherwise false with the module that is not.
  bool coversStoredModules(const OrbexPlugin& plugin, std::string& problem) const;
  // Every module whose parameters a text can set, with its label.
  const std::vector<std::pair<std::string, ModuleBase*>>& modules() const { return modules_; }

 private:
  void addModule(const std::string& label, ModuleBase* module);
  void nameHostParameters(OrbexPlugin& plugin);

  std::vector<PresetParameter> parameters_;
  std::vector<std::pair<std::string, ModuleBase*>> modules_;
  std::vector<const ParamTable*> derivedTables_;  // stored, but set by the plug-in
  std::map<std::string, size_t> byName_;
  // Names refused with a reason: qualified names of host parameters, left-out parameters.
  std::map<std::string, std::string> refused_;
};
