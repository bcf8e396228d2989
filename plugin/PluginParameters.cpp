// The host parameters of PluginBase: the host's and the editor's operations on them, the
// plug-in's reactions to changes, mute and solo, randomizing and the commands. Resolving,
// writing, notifying and the controller assignments are HostParameterStore's.
#include <algorithm>
#include <cstring>

#include "platform/Clock.h"
#include "plugin/HostKind.h"
#include "plugin/PluginBase.h"

namespace {
constexpr int32_t kNameBytes = 24;            // names and units: 23 characters
constexpr int32_t kHostDisplayLength = 23;    // the host form of the display
constexpr int32_t kMaxDisplayLength = 65535;  // display lengths are 16-bit counts
constexpr float kStepOvershoot = 1.001f;      // so the rounding of setNormalized lands on the step
constexpr int32_t kKeyboardNoteLimit = 200000;  // "keyboard" values from here on play nothing
constexpr int32_t kKeyboardNoteFactor = 1000;   // value = note x 1000 + velocity
constexpr float kRandomMaximum = 32767.0f;
constexpr float kFreshRandomShare = 0.666f;  // share of the range that draws a fresh value
constexpr float kGenerationRangeScale = 0.01f;

// Command codes of the framework.
constexpr int32_t kStepProgramUp = 15;
constexpr int32_t kStepProgramDown = 16;
constexpr int32_t kTogglePage = 51;
constexpr int32_t kNoEffectCommandA = 61;
constexpr int32_t kNoEffectCommandB = 62;

void copyText(char* text, const char* source) {
  vstCopyString(text, source, kNameBytes);
}

}  // namespace

int32_t PluginBase::entryOf(int32_t index) const {
  if (index < 0) return -1;
  return setup_.paramsPerInstrument > 0 ? index % setup_.paramsPerInstrument : index;
}

bool PluginBase::isSettingsModule(const ModuleBase* module) const {
  return module == &sysGlo_ || module == &globalSettings_ || module == &instrumentSettings_ ||
         module == &controllerAssignment_ || module == &tuning_;
}

// ---- The host's calls ----

float PluginBase::getParameter(VstInt32 index) {
  return hostParameters_.position(index);
}

void PluginBase::setParameter(VstInt32 index, float value) {
  if (!opened_.load() || index < 0) return;
  // Orion sends stale values before it has played a block; they would overwrite the sound.
  if (hostKind_.load() == HostKind::kOrion && cycle_.sampleCounter() == 0) return;
  const int32_t perInstrument = setup_.paramsPerInstrument;
  const int32_t instrument = perInstrument > 0 ? index / perInstrument : 0;
  const int32_t k = entryOf(index);
  if (k >= setup_.hostParamTableSize || k == dummyEntry_ || hostParameters_.at(k).readOnly) return;
  const ResolvedParameter p = resolveHostParameter(k);
  if (!p.module) return;
  setModuleParameter(k, p.module, hostParameters_.at(k).instrument >= 0 ? p.instrument : instrument,
                     p.parameter, value);
}

void PluginBase::getParameterName(VstInt32 index, char* text) {
  if (!text) return;
  if (!opened_.load()) open();
  if (!opened_.load()) {
    copyText(text, "uninitialized");
    return;
  }
  const int32_t k = entryOf(index);
  if (k >= 0 && k < setup_.visibleParamCount)
    copyText(text, hostParameters_.at(k).name);
  else if (k >= 0 && k < setup_.hostParamTableSize)
    copyText(text, "hidden");
  else
    copyText(text, "reserved");
}

void PluginBase::getParameterLabel(VstInt32 index, char* text) {
  if (!text) return;
  if (!opened_.load()) open();
  if (!opened_.load()) {
    copyText(text, "---");
    return;
  }
  const ResolvedParameter p = resolveHostParameter(entryOf(index));
  if (!p.module) {
    copyText(text, "-");
    return;
  }
  char unit[kNameBytes] = {};
  p.module->unit(p.instrument, p.parameter, unit);
  unit[kNameBytes - 1] = '\0';
  copyText(text, unit);
}

void PluginBase::getParameterDisplay(VstInt32 index, char* text) {
  getParameterDisplay(index, text, kHostDisplayLength);
}

void PluginBase::getParameterDisplay(int32_t index, char* text, int32_t length) {
  if (!text || length <= 0) return;
  length = std::min(length, kMaxDisplayLength);
  if (!opened_.load()) open();
  if (!opened_.load()) {
    vstCopyString(text, "---", static_cast<size_t>(length));
    return;
  }
  const ResolvedParameter p = resolveHostParameter(entryOf(index));
  if (!p.module) {
    vstCopyString(text, "-", static_cast<size_t>(length));
    return;
  }
  // Forms that write nothing (a list without items) show an empty text, not the caller's bytes.
  text[0] = '\0';
  p.module->formatValue(p.instrument, p.parameter, text, length);
}

// ---- The editor's calls ----

void PluginBase::setParameterAutomated(VstInt32 entry, float value) {
  const HostParamEntry* found = hostParameters_.entry(entry);
  if (!found) return;
  const HostParamEntry& row = *found;
  const int32_t target = row.instrument >= 0 ? row.instrument : currentInstrument_;
  if (controllerAssignment_.isActive() && entry != controllerSwitchEntry_)
    controllerAssignment_.setLearnTarget(target, entry);

  const ResolvedParameter p = resolveHostParameter(entry);
  const bool muteOrSolo =
      p.module == &instrumentSettings_ &&
      (p.parameter == InstrumentSettings::kMute || p.parameter == InstrumentSettings::kSolo);
  const int32_t index = std::max(p.instrument, 0) * setup_.paramsPerInstrument + entry;
  if (!muteOrSolo && entry < setup_.visibleParamCount)
    AudioEffect::setParameterAutomated(index, value);  // setParameter, then the host is told
  else
    setParameter(index, value);

  const bool editInstrument =
      p.module == &globalSettings_ && p.parameter == GlobalSettings::kEditIns;
  if (!editInstrument && row.instrument >= 0 && row.instrument != currentInstrument_)
    selectInstrument(row.instrument);
}

int32_t PluginBase::getParameterValue(int32_t entry) {
  return hostParameters_.value(entry);
}

void PluginBase::setParameterValue(int32_t entry, int32_t value) {
  hostParameters_.setValue(entry, value);
}

float PluginBase::getParameterDefault(int32_t entry) {
  return hostParameters_.normalizedDefault(entry);
}

void PluginBase::getParameterInfo(int32_t entry, ParamInfo& info) {
  if (!hostParameters_.info(entry, info)) info = dummy_.info();
}

void PluginBase::getParameterText(int32_t entry, char* text, size_t capacity) {
  hostParameters_.text(entry, text, capacity);
}

// The position one whole value away, found on a copy of the descriptor so the parameter
// itself is not touched (and nothing is notified) on the way.
void PluginBase::stepParameter(int32_t entry, int32_t direction) {
  const ResolvedParameter p = resolveHostParameter(entry);
  if (!p.module || direction == 0 || !p.module->table()) return;
  const float position = getParameter(entry);
  ParamDesc probe(p.module->table()->at(p.instrument, p.parameter));
  probe.setValue(probe.value() + (direction > 0 ? 1 : -1));
  const float step = kStepOvershoot * (probe.normalized() - position);
  setParameterAutomated(entry, std::clamp(position + step, 0.0f, 1.0f));
}

void PluginBase::setParameterText(int32_t entry, const char* text) {
  const ResolvedParameter p = resolveHostParameter(entry);
  if (!p.module || p.parameter < 0) return;
  p.module->setText(p.instrument, p.parameter, text);
  hostParameters_.notifyPlayingCopies(p.module, p.instrument, p.parameter, false);
  parameterChanged(p.instrument, p.module, p.parameter);
  hostParameterChanged(entry);
  updateDisplay();
  setSynthEdited(true);
  // The preset path entries act on their file here and nowhere else: a path restored from a
  // chunk, a program or a host's normalized set must never load or overwrite a file.
  if (p.module == &instrumentSettings_ && p.parameter == InstrumentSettings::kPresetLoadPath)
    loadPresetPathSetting(p.instrument);
  else if (p.module == &instrumentSettings_ && p.parameter == InstrumentSettings::kPresetSavePath)
    savePresetPathSetting(p.instrument);
}

// ---- Instruments ----

void PluginBase::selectInstrument(int32_t instrument) {
  const int32_t selected = clampInstrument(instrument);
  if (selected == currentInstrument_) return;
  currentInstrument_ = selected;
  globalSettings_.setValue(0, GlobalSettings::kEditIns, selected);
  curProgram = instrumentSettings_.value(selected, InstrumentSettings::kProgram);
  for (int32_t i = 0; i < setup_.instrumentCount; ++i)
    instrumentSettings_.setValue(i, InstrumentSettings::kEdited, i == selected ? 1 : 0);
  refreshEditor();
  updateDisplay();
}

// ---- Reactions ----

void PluginBase::parameterChanged(int32_t instrument, ModuleBase* module, int32_t parameter) {
  if (!module || parameter < 0) return;  // "everything changed" has no single reaction here
  const int32_t i = clampInstrument(instrument);
  if (module == &globalSettings_) {
    switch (parameter) {
      case GlobalSettings::kEditIns:
        selectInstrument(globalSettings_.value(0, GlobalSettings::kEditIns));
        break;
      case GlobalSettings::kGloTune:
        // The voices' tune offset, log16(tune / 440 Hz) in pitch units of four octaves, is
        // globalPitchOffset, which follows the value itself (also after chunk loads).
        break;
      case GlobalSettings::kKeyboard: {
        const int32_t v = globalSettings_.value(0, GlobalSettings::kKeyboard);
        if (v < kKeyboardNoteLimit)
          playEditorNote(i, NoteEvent{v / kKeyboardNoteFactor, v % kKeyboardNoteFactor});
        break;
      }
      default:
        break;
    }
  } else if (module == &instrumentSettings_) {
    // The preset paths act in setParameterText alone (their file work must not follow stored
    // data); here only the selections and the mute and solo switches react.
    switch (parameter) {
      case InstrumentSettings::kSolo:
        muteSoloChanged(i, true);
        break;
      case InstrumentSettings::kMute:
        muteSoloChanged(i, false);
        break;
      case InstrumentSettings::kBank:
        selectBank(i, instrumentSettings_.value(i, InstrumentSettings::kBank));
        break;
      case InstrumentSettings::kProgram:
        curProgram = instrumentSettings_.value(currentInstrument_, InstrumentSettings::kProgram);
        selectProgram(i, instrumentSettings_.value(i, InstrumentSettings::kProgram));
        break;
      default:
        break;
    }
  }
}

void PluginBase::muteSoloChanged(int32_t instrument, bool soloChanged) {
  muteSolo_.changed(instrument, soloChanged);
  refreshEditor();
}

// ---- Commands ----

bool PluginBase::command(int32_t code, int32_t instrument, int32_t value, void* /*data*/) {
  const int32_t i = instrument < 0 ? currentInstrument_ : clampInstrument(instrument);
  switch (code) {
    case kStepProgramUp:
      stepProgram(i, true);
      return true;
    case kStepProgramDown:
      stepProgram(i, false);
      return true;
    case kTogglePage:
      if (ParameterEditor* editor = hostParameters_.editor()) editor->togglePage();
      return true;
    case kNoEffectCommandA:
    case kNoEffectCommandB:
      return true;
    case kApplyControllerCommand:
      hostParameters_.applyDeferred(i, value);
      return true;
    default:
      return false;
  }
}

// Each listed entry either takes a fresh random position (with a chance of two thirds of the
// range) or moves from where it is by up to the range, towards 0 or 1 in proportion to the
// room there is. A range of 0 leaves every position as it was.
void PluginBase::randomizeParameters(int32_t instrument, const int32_t* entries, int32_t count) {
  if (!entries) return;
  const float range =
      static_cast<float>(globalSettings_.value(0, GlobalSettings::kGenerationRange)) *
      kGenerationRangeScale;
  for (int32_t n = 0; n < count; ++n) {
    const ResolvedParameter p = resolveHostParameter(entries[n]);
    if (!p.module || p.instrument != instrument) continue;
    const float chance = static_cast<float>(random_.next()) / kRandomMaximum;
    float position = p.module->normalized(p.instrument, p.parameter);
    const float draw = static_cast<float>(random_.next()) / kRandomMaximum;
    if (kFreshRandomShare * range > chance)
      position = draw;
    else if (draw < 0.5f)
      position -= (0.5f - draw) * range * 2.0f * position;
    else
      position += (draw - 0.5f) * range * 2.0f * (1.0f - position);
    p.module->setNormalized(p.instrument, p.parameter, position);
  }
}
