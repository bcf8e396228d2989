// The product's host parameters: its table over its own modules, the reactions of the synth to
// synth-global changes (shared LFO phases, filter type, polyphony) and its randomize command.
// User-interface thread, except that the sound reactions also follow controller messages on
// the audio thread (ControllerIntake.cpp); none of them allocates, locks or does I/O.
#include <iterator>

#include "plugin/HostParameterTable.h"
#include "plugin/OrbexPlugin.h"

namespace {
constexpr int32_t kRandomizeCommand = 50;
constexpr double kSamplesPerControlStepInverse = 0.125;  // LFO increments are per control step
constexpr int32_t kMonoLfoCount = 3;

// "Fil Type" offers LP12, LP24, BP12, HP12; the filter's own list is LP12, LP24, HP12, HP24,
// BP12, BP24, BR12, BR24 from 1.
constexpr int32_t kFilterTypeOfItem[] = {VoiceFilter::kLp12, VoiceFilter::kLp24, VoiceFilter::kBp12,
                                         VoiceFilter::kHp12};
}  // namespace

void OrbexPlugin::installHostParameterTable() {
  OrbexVoice& first = synth_.voice(0);
  using Table = HostParameterTable;
  ModuleBase* modules[Table::kModuleCount] = {};
  modules[Table::kWavetable1] = &synth_.wavetable(0);
  modules[Table::kWavetable2] = &synth_.wavetable(1);
  modules[Table::kSynthGlobal] = &synth_.synGlo();
  modules[Table::kFilter] = &first.filter();
  modules[Table::kAmpEnvelope] = &first.ampEnvelope();
  modules[Table::kFilterEnvelope] = &first.filterEnvelope();
  modules[Table::kLfo1] = &first.lfo(0);
  modules[Table::kLfo2] = &first.lfo(1);
  modules[Table::kLfo3] = &first.lfo(2);
  modules[Table::kGlide] = &first.glide();
  modules[Table::kChorus] = &synth_.instrument().chorus();
  modules[Table::kDistortion] = &first.distortion();
  modules[Table::kPitch1] = &first.oscillator(0);
  modules[Table::kPitch2] = &first.oscillator(1);
  modules[Table::kControllerAssignment] = &controllerAssignment();
  modules[Table::kGlobalSettings] = &globalSettings();
  modules[Table::kInstrumentSettings] = &instrumentSettings();
  modules[Table::kTuning] = &tuning();
  modules[Table::kSystemGlobal] = &systemGlobal();

  HostParamEntry entries[Table::kSize];
  Table::fill(entries, modules);
  installHostParameters(entries, Table::kSize);
  // A load command names the file the path entry then shows.
  addHostParameterLink(Table::kTunLoadCommand, Table::kTunFilePath);
}

void OrbexPlugin::updateSharedLfo(int32_t k, bool resetPhase) {
  const Lfo& lfo = synth_.voice(0).lfo(k);
  const bool mono = synth_.synGlo().value(0, SynGloIns::kLfo1Mono + k) != 0;
  if (resetPhase) synth_.instrument().setSharedLfoPhase(k, 0.0);
  synth_.instrument().setSharedLfo(
      k, mono ? lfo.phaseIncrement(0) * kSamplesPerControlStepInverse : 0.0, lfo.isTempoSynced(0));
}

void OrbexPlugin::parameterChanged(int32_t instrument, ModuleBase* module, int32_t parameter) {
  PluginBase::parameterChanged(instrument, module, parameter);
  if (instrument < 0 || instrument >= kInstrumentCount || !this->instrument(instrument)) return;
  const bool all = parameter < 0;
  if (!all && !module) return;

  for (int32_t k = 0; k < kMonoLfoCount; ++k) {
    // A mono switch restarts the shared phase; a new rate of the LFO keeps it.
    if (all || (module == &synth_.synGlo() && parameter == SynGloIns::kLfo1Mono + k))
      updateSharedLfo(k, true);
    else if (module == &synth_.voice(0).lfo(k) &&
             (parameter == Lfo::kFrequency || parameter == Lfo::kNoteValue))
      updateSharedLfo(k, false);
  }
  if (!all && module != &synth_.synGlo()) return;

  if (all || parameter == SynGloIns::kFilterType) {
    const int32_t item = synth_.synGlo().value(instrument, SynGloIns::kFilterType);
    if (item >= 0 && item < static_cast<int32_t>(std::size(kFilterTypeOfItem))) {
      // Every voice's filter shares voice 0's table: one write serves all of them.
      VoiceFilter& filter = synth_.voice(0).filter();
      filter.setValue(instrument, VoiceFilter::kType, kFilterTypeOfItem[item]);
      for (int32_t v = 1; v < kVoiceCount; ++v)
        if (synth_.voice(v).filter().isPlaying() &&
            synth_.voice(v).filter().currentInstrument() == instrument)
          synth_.voice(v).filter().parameterChanged(VoiceFilter::kType);
    }
  }
  if (all || parameter == SynGloIns::kVoices)
    synth_.instrument().setPolyphony(SynGloIns::polyphonyFor(
        synth_.synGlo().value(instrument, SynGloIns::kVoices), synth_.instrument().maxVoices()));
}

bool OrbexPlugin::command(int32_t code, int32_t instrument, int32_t value, void* data) {
  bool known = true;
  if (code == kRandomizeCommand)
    randomizeParameters(instrument < 0 ? currentInstrument() : instrument,
                        HostParameterTable::kRandomizedEntries,
                        HostParameterTable::kRandomizedEntryCount);
  else
    known = PluginBase::command(code, instrument, value, data);
  refreshEditor();
  return known;
}
