/*
 * Maps host parameter indices to module parameters and carries reads, writes and change notices
 * between host, modules and editor. The table is made empty, then installed, which also derives
 * the links between rows showing the same parameter. Reads resolve an entry first and give a
 * neutral answer when no module stands behind it. A normalized write sets the module, then tells
 * the playing copies, the owner, the editor and the edit flag, in that order. Deferred positions
 * cross threads through two atomics per entry, a value and a pending flag.
 */
#include "plugin/HostParameterStore.h"

#include <algorithm>
#include <new>

#include "engine/voice/InstrumentEngine.h"

namespace {
// Texts and float arrays have no position: a normalized set would change nothing of the text
// but still run its change reactions.
bool hasPosition(const ModuleBase& module, int32_t instrument, int32_t parameter) {
  ParamInfo info;
  module.info(instrument, parameter, info);
  const auto kind = static_cast<ParamKind>(info.kind);
  return kind != ParamKind::Text && kind != ParamKind::FloatArray;
}
}  // namespace

HostParameterStore::HostParameterStore(Owner& owner, int32_t instrumentCount,
                                       const ModuleRegistry& registry, GlobalSettings& global,
                                       ControllerAssignment& controllers, MessageHub& messages)
    : owner_(owner),
      instrumentCount_(instrumentCount),
      registry_(registry),
      global_(global),
      controllers_(controllers),
      messages_(messages) {}

// ---- The table ----

bool HostParameterStore::make(int32_t size) {
  // The deferred positions live in fixed arrays of kMaxSize places, so the table may not outgrow
  // them: a request for 5000 gives 1022.
  size_ = std::clamp(size, 0, kMaxSize - 1);
  entries_.reset(new (std::nothrow) HostParamEntry[size_]());
  links_.reset(new (std::nothrow) HostParamLinks[size_]());
  return made();
}

// The size stays as it was, which is why the accessors test the pointer as well as the range.
void HostParameterStore::drop() {
  entries_.reset();
  links_.reset();
}

void HostParameterStore::install(const HostParamEntry* entries, int32_t count) {
  if (!made() || !entries) return;
  const int32_t installed = std::min(count, size_);
  for (int32_t k = 0; k < installed; ++k) entries_[k] = entries[k];
  // Runs over the whole table, not just the installed rows, so no old link or pending flag
  // survives in a row beyond `count`.
  for (int32_t k = 0; k < size_; ++k) {
    links_[k] = HostParamLinks();
    pending_[k].store(false);
  }
  for (int32_t k = 0; k < installed; ++k) {
    const HostParamEntry& entry = entries_[k];
    if (!entry.module) continue;
    // Each row scans all the others, so links come out in both directions: if rows 3, 7 and 12
    // match, 3 lists 7 and 12, and 7 lists 3 and 12. Instruments are compared as stored, so a row
    // following the current instrument (-1) is not linked to one fixed on that same instrument.
    for (int32_t other = 0; other < installed; ++other) {
      const HostParamEntry& twin = entries_[other];
      if (other != k && twin.module == entry.module && twin.parameter == entry.parameter &&
          twin.instrument == entry.instrument)
        addLink(k, other);
    }
  }
}

void HostParameterStore::addLink(int32_t entry, int32_t linked) {
  if (!links_ || entry < 0 || entry >= size_ || linked < 0) return;
  int32_t* list = links_[entry].entries;
  // The list fills from the front and -1 marks its end, so a duplicate is met before the first
  // free place. A fifth link finds no place and is dropped.
  for (int32_t i = 0; i < HostParamEntry::kMaxLinks; ++i) {
    if (list[i] == linked) return;
    if (list[i] < 0) {
      list[i] = linked;
      return;
    }
  }
}

const HostParamEntry* HostParameterStore::entry(int32_t index) const {
  return entries_ && index >= 0 && index < size_ ? &entries_[index] : nullptr;
}

const HostParamLinks* HostParameterStore::links(int32_t index) const {
  return links_ && index >= 0 && index < size_ ? &links_[index] : nullptr;
}

bool HostParameterStore::deferPosition(int32_t index, float position) {
  positions_[index].store(position);
  return !pending_[index].exchange(true);
}

bool HostParameterStore::waitingPosition(int32_t index, float& position) const {
  if (!pending_[index].load()) return false;
  position = positions_[index].load();
  return true;
}

// The flag is cleared before the position is read. A position arriving in between raises it again
// and asks for a new message; in the opposite order that position could be lost.
bool HostParameterStore::takeDeferred(int32_t index, float& position) {
  if (!pending_[index].exchange(false)) return false;
  position = positions_[index].load();
  return true;
}

// ---- Resolving ----

int32_t HostParameterStore::clampInstrument(int32_t instrument) const {
  const int32_t last = instrumentCount_ - 1;
  return instrument < 0 ? 0 : instrument > last ? last : instrument;
}

HostParameterStore::Resolved HostParameterStore::resolve(int32_t entry) const {
  Resolved resolved;
  const HostParamEntry* found = owner_.parametersOpen() ? this->entry(entry) : nullptr;
  if (!found) return resolved;
  const HostParamEntry& row = *found;
  // A row that was never installed still has index -1 and so stops here too.
  if (row.index != entry) return resolved;
  resolved.module = row.module;
  resolved.parameter = row.module ? row.parameter : -1;
  // The instrument is filled in even for a row without a module, so callers must test the module
  // and not the instrument.
  resolved.instrument =
      clampInstrument(row.instrument < 0 ? owner_.editedInstrument() : row.instrument);
  return resolved;
}

// ---- Reading ----

float HostParameterStore::position(int32_t entry) const {
  const Resolved p = resolve(entry);
  return p.module ? p.module->normalized(p.instrument, p.parameter) : 0.0f;
}

int32_t HostParameterStore::value(int32_t entry) const {
  const Resolved p = resolve(entry);
  return p.module ? p.module->value(p.instrument, p.parameter) : 0;
}

void HostParameterStore::setValue(int32_t entry, int32_t value) {
  const Resolved p = resolve(entry);
  if (p.module) p.module->setValue(p.instrument, p.parameter, value);
}

float HostParameterStore::normalizedDefault(int32_t entry) const {
  const Resolved p = resolve(entry);
  return p.module ? p.module->normalizedDefault(p.instrument, p.parameter) : 0.0f;
}

// When the entry does not resolve, `info` is left untouched.
bool HostParameterStore::info(int32_t entry, ParamInfo& info) const {
  const Resolved p = resolve(entry);
  if (p.module) p.module->info(p.instrument, p.parameter, info);
  return p.module != nullptr;
}

void HostParameterStore::text(int32_t entry, char* text, size_t capacity) const {
  if (!text || capacity == 0) return;
  text[0] = '\0';
  const Resolved p = resolve(entry);
  if (p.module) p.module->text(p.instrument, p.parameter, text, capacity);
}

// ---- Writing ----

// A host automating from its audio thread must not wait there: the write then tries the lock
// once, as the controller intake does.
void HostParameterStore::setModuleParameter(int32_t entry, ModuleBase* module, int32_t instrument,
                                            int32_t parameter, float value) {
  write(entry, module, instrument, parameter, value, !owner_.writerOnAudioThread());
}

void HostParameterStore::write(int32_t entry, ModuleBase* module, int32_t instrument,
                               int32_t parameter, float value, bool mayWait) {
  // An instrument out of range is refused here, not clamped as in resolve, so a stray write cannot
  // land on another instrument.
  if (!module || instrument < 0 || instrument >= instrumentCount_) return;
  if (!hasPosition(*module, instrument, parameter)) return;
  InstrumentEngine* engine =
      owner_.isSettingsModule(module) ? nullptr : owner_.lockingEngine(instrument);
  // Remembers whether the lock was really obtained, since the write goes on without it and only a
  // held lock may be released.
  bool locked = false;
  if (engine)
    locked = mayWait ? engine->parameterLock().acquire(&owner_.lockClock(), SpinLock::Sleeps::Long)
                     : engine->parameterLock().tryAcquire();
  // Without the lock the write goes ahead: every value it changes is atomic.
  module->setNormalized(instrument, parameter, value);
  // The copies are told only which parameter changed, not its value, so the module has to be set
  // first. The lock stays held through the reactions and editor calls below; slow work there
  // lengthens the time others find it taken.
  notifyPlayingCopies(module, instrument, parameter, true);
  owner_.reactToChange(instrument, module, parameter);
  hostParameterChanged(entry);
  setSynthEdited(true);
  if (locked) engine->parameterLock().release();
}

// The group is found by its first member, so passing a later copy notifies nobody. The module
// itself, when included, must also be playing for the instrument to be told.
void HostParameterStore::notifyPlayingCopies(ModuleBase* module, int32_t instrument,
                                             int32_t parameter, bool includeModule) {
  for (int32_t g = 0; g < registry_.groupCount(); ++g) {
    const ModuleGroup* group = registry_.group(g);
    if (!group || group->first() != module) continue;
    for (int32_t k = 0; k < group->count; ++k) {
      ModuleBase* copy = group->at(k);
      if (!copy || (copy == module && !includeModule)) continue;
      if (copy->isPlaying() && copy->currentInstrument() == instrument)
        copy->parameterChanged(parameter);
    }
    return;
  }
}

// ---- Notifications ----

void HostParameterStore::moduleParameterChanged(ModuleBase* module, int32_t parameter,
                                                int32_t instrument) {
  if (!made()) return;
  const int32_t current = owner_.editedInstrument();
  for (int32_t k = 0; k < size_; ++k) {
    const HostParamEntry& row = entries_[k];
    if (row.index != k || row.module != module || row.parameter != parameter) continue;
    // A row matches by its fixed instrument, or by following the current one when that is the
    // instrument that changed. Linked rows each match here and each pass the notice on, so with
    // rows 3 and 7 linked the editor hears 3, 7, 7, 3 and has to accept repeats.
    if (row.instrument == instrument || (row.instrument < 0 && instrument == current))
      hostParameterChanged(k);
  }
}

void HostParameterStore::hostParameterChanged(int32_t entry) {
  // Loaded once, so the null test and the calls below use the same pointer even if setEditor runs
  // meanwhile.
  ParameterEditor* editor = editor_.load();
  const HostParamLinks* linked = links(entry);
  if (!editor || !linked) return;
  editor->onParameterChanged(entry);
  for (int32_t other : linked->entries)
    if (other >= 0) editor->onParameterChanged(other);
}

void HostParameterStore::refreshEditor() {
  if (ParameterEditor* editor = editor_.load()) editor->requestFullRefresh();
}

void HostParameterStore::setSynthEdited(bool edited) {
  const int32_t flag = edited ? 1 : 0;
  // Every normalized write ends here, so without this early return each knob movement would search
  // the table and refresh the editor for an unchanged flag.
  if (global_.value(0, GlobalSettings::kSynthEdited) == flag) return;
  // Set directly and not through write, which itself ends by marking the synth edited: clearing
  // the flag that way would raise it again at once.
  global_.setValue(0, GlobalSettings::kSynthEdited, flag);
  moduleParameterChanged(&global_, GlobalSettings::kSynthEdited, 0);
}
