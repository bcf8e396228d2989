// Chunks of PluginBase: the host's getChunk and setChunk in both forms, program chunks built
// from and loaded into the module registry, and bank chunks. Layouts and the rules of walking
// records are in ProgramChunks.h.
//
// A chunk given to setChunk is walked once: the parse that decides whether it is refused is the
// one the load reads from. And the audio cycle is held off once for it: a bank's programs load
// under the bank's block, which also frees the voices of each program's instrument.
//
// Loading a program holds the audio cycle off (AudioBlockFreeingVoices: the instrument's voices
// fade and are freed, a running cycle is waited for), disables the instrument and reads the records
// under its render lock, which the audio thread only ever tries: a segment is skipped rather than
// waited for. When the render lock cannot be had in its 30 attempts the load fails cleanly: nothing
// is reset or read, and the caller answers 0 (setChunk) or false (a preset file).
//
// Load errors are shown at the next idle, never inside the host's setChunk: a host restoring a
// session must not wait on a box (without a display the text goes to standard error).
//
// User-interface thread (and idle, for program changes that came through MIDI).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "plugin/AudioBlockFreeingVoices.h"
#include "plugin/PluginBase.h"
#include "plugin/ProgramChunks.h"
#include "settings/FileAccess.h"

using ProgramChunks::BankParse;
using ProgramChunks::ProgramParse;
using ProgramChunks::Record;

namespace {
constexpr const char* kInstrumentLoadErrorCaption = "Instrument Load Error";
constexpr const char* kBankLoadErrorCaption = "Bank Load Error";
}  // namespace

void PluginBase::postMismatchBox(const Record& record, bool bank, int32_t instrument) {
  char text[PluginMessage::kTextCapacity];
  ProgramChunks::formatMismatch(record, bank, text, sizeof text);
  postIdle(PluginMessage::errorBox(clampInstrument(instrument),
                                   bank ? kBankLoadErrorCaption : kInstrumentLoadErrorCaption,
                                   text));
}

bool PluginBase::acceptUnknownRecord(uint32_t /*tag*/) {
  return false;
}

// ---- The host's chunk calls ----

VstInt32 PluginBase::getChunk(void** data, bool isPreset) {
  if (!data) return 0;
  *data = nullptr;
  const int32_t size = isPreset ? getProgramChunk(currentInstrument_, data) : getBankChunk(data);
  if (size > 0) return size;
  *data = nullptr;
  return 0;
}

VstInt32 PluginBase::setChunk(void* data, VstInt32 size, bool isPreset) {
  if (!data || size <= 0) return 0;
  // A host may restore before it opens the object; what open builds must be there to load into.
  if (!opened_.load()) open();
  if (!opened_.load()) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  int32_t result = 0;
  if (isPreset) {
    const int32_t instrument = currentInstrument_;
    result = setProgramChunk(instrument, bytes, size);
    instrumentSettings_.setValue(instrument, InstrumentSettings::kNotesOn, 0);
    initInstrument(instrument);
  } else {
    result = restoreBank(bytes, size);
  }
  if (result > 0) {
    programs_.chunkRestoredAt(platform::Clock::milliseconds());
  }
  return result;
}

// The bank form of setChunk. The whole restore runs with the audio cycle held off: it resets
// every module before the records come in.
int32_t PluginBase::restoreBank(const uint8_t* data, int32_t size) {
  const BankParse bank = ProgramChunks::parseBank(
      ProgramChunks::Programs(registry_), data, static_cast<size_t>(size),
      [this](uint32_t tag) { return acceptUnknownRecord(tag); }, setup_.instrumentCount,
      setup_.chunkBufferCount);
  if (!bank.accepted) {
    postMismatchBox(bank.offending, true, currentInstrument_);
    return 0;
  }
  int32_t result = 0;
  {
    AudioBlockFreeingVoices block(*this, currentInstrument_);
    // The stored bank never changes the output layout.
    const int32_t stereo = globalSettings_.value(0, GlobalSettings::kStereoOuts);
    const int32_t mono = globalSettings_.value(0, GlobalSettings::kMonoOuts);
    reloadOutputConfig();
    result = loadBankChunk(bank, block);
    globalSettings_.setValue(0, GlobalSettings::kStereoOuts, stereo);
    globalSettings_.setValue(0, GlobalSettings::kMonoOuts, mono);
    cycle_.markOutputsUnconfigured();
    parameterChanged(0, &globalSettings_, GlobalSettings::kStereoOuts);

    // Before the first scan the lists are read now, without loading anything over the bank, so
    // that the preset folder's sub-folders are the banks wherever the restored program lies.
    if (!presetsScanned_.load()) {
      programs_.markRestored();
      scanPresets();
    }
    char path[FileAccess::kPathSize];
    for (int32_t i = 0; i < setup_.instrumentCount; ++i) {
      instrumentSettings_.setValue(i, InstrumentSettings::kNotesOn, 0);
      instrumentSettings_.text(i, InstrumentSettings::kPresetLoadPath, path, sizeof path);
      if (static_cast<size_t>(i) < programs_.presetPaths().size())
        programs_.presetPaths()[static_cast<size_t>(i)] = path;
      locatePresetPath(i, path);
    }
    presetsScanned_.store(true);
    // The instrument defaults were set before the load (reloadOutputConfig); setting them again
    // here would overwrite the chorus, distortion and channel settings the bank restored.
  }
  updateReady();
  return result;
}

// ---- Program chunks ----

bool PluginBase::buildProgramChunk(int32_t instrument, int32_t slot) {
  const int32_t slots = setup_.chunkBufferCount;
  if (!programs_.hasChunkBuffers() || slots <= 0) return false;
  ChunkBuffer& buffer = programs_.chunkBuffer(std::clamp(slot, 0, slots - 1));
  buffer.bytes.clear();
  return ProgramChunks::Programs(registry_).write(clampInstrument(instrument), buffer.bytes);
}

int32_t PluginBase::getProgramChunk(int32_t instrument, void** data) {
  if (!programs_.hasChunkBuffers()) return 0;
  if (instrument < 0 || instrument >= setup_.chunkBufferCount) return -1;
  if (!data) return -2;
  if (!buildProgramChunk(instrument, instrument)) return 0;
  std::vector<uint8_t>& bytes = programs_.chunkBuffer(instrument).bytes;
  *data = bytes.data();
  return static_cast<int32_t>(bytes.size());
}

int32_t PluginBase::setProgramChunk(int32_t instrument, const void* data, int32_t size) {
  if (!programs_.hasChunkBuffers() || instrument < 0 || instrument >= setup_.chunkBufferCount)
    return 0;
  if (!data || size <= 0) return 0;
  // Copied through a new block: the data may be this slot's own bytes, handed out by getChunk.
  // The parse points into the copy, whose storage the slot keeps.
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> copy(bytes, bytes + size);
  const ProgramParse parse = ProgramChunks::Programs(registry_).parse(
      copy.data(), copy.size(), [this](uint32_t tag) { return acceptUnknownRecord(tag); });
  if (parse.outcome.refused()) {
    // A foreign record that leaves groups without theirs refuses the chunk; it is still named.
    if (parse.outcome.stopped) postMismatchBox(parse.outcome.stoppedAt, false, instrument);
    return 0;
  }
  if (!engine(instrument)) {
    programs_.chunkBuffer(instrument).bytes.swap(copy);
    return 0;
  }
  bool loaded = false;
  {
    AudioBlockFreeingVoices block(*this, instrument);
    loaded = installProgram(instrument, copy, parse, block);
  }
  updateReady();
  return loaded ? size : 0;
}

// Held off first, so the audio thread never sees the switch change under a running cycle.
bool PluginBase::installProgram(int32_t instrument, std::vector<uint8_t>& bytes,
                                const ProgramParse& parse, AudioBlockFreeingVoices& /*held*/) {
  programs_.chunkBuffer(instrument).bytes.swap(bytes);
  InstrumentEngine* target = engine(instrument);
  if (!target) return false;
  target->setEnabled(false);
  return applyProgramChunk(instrument, instrument, parse);
}

bool PluginBase::applyProgramChunk(int32_t slot, int32_t instrument, const ProgramParse& parse) {
  const bool loaded = loadProgramRecords(instrument, parse);
  refreshInstrument(instrument);
  if (loaded) setSynthEdited(true);
  initInstrument(slot);
  if (programs_.namesAvailable().load()) {
    refreshEditor();
    updateDisplay();
  }
  if (InstrumentEngine* engine = this->instrument(instrument)) engine->setEnabled(true);
  return loaded;
}

bool PluginBase::loadProgramRecords(int32_t instrument, const ProgramParse& parse) {
  if (!instruments_ || parse.outcome.refused()) return false;
  instrument = clampInstrument(instrument);
  InstrumentEngine* engine = instruments_[instrument];
  if (!engine) return false;
  if (!engine->renderLock().acquire(this, SpinLock::Sleeps::Long)) return false;
  ProgramChunks::Programs(registry_).read(instrument, parse);
  engine->renderLock().release();

  if (parse.outcome.stopped) postMismatchBox(parse.outcome.stoppedAt, false, instrument);
  return true;
}

// ---- Bank chunks ----

int32_t PluginBase::getBankChunk(void** data) {
  if (!data || registry_.groupCount() < 2 || !programs_.hasChunkBuffers()) return 0;
  for (int32_t i = 0; i < setup_.instrumentCount; ++i)
    instrumentSettings_.setText(i, InstrumentSettings::kPresetLoadPath, presetPath(i).c_str());
  for (int32_t i = 0; i < setup_.instrumentCount; ++i) buildProgramChunk(i, i);
  std::vector<uint8_t>& bankArea =
      programs_.bankArea(static_cast<size_t>(ProgramChunks::kBankAreaSize));

  ProgramChunks::BankParts parts;
  parts.global = globalSettings_.table();
  parts.instrument = instrumentSettings_.table();
  parts.instrumentCount = setup_.instrumentCount;
  parts.tuning = tuningTable_;
  parts.programs = programs_.chunkBuffers();
  parts.programCount = setup_.chunkBufferCount;
  const int32_t size = ProgramChunks::writeBank(parts, bankArea.data(), bankArea.size());
  if (size <= 0) return 0;
  *data = bankArea.data();
  return size;
}

int32_t PluginBase::loadBankChunk(const BankParse& bank, AudioBlockFreeingVoices& block) {
  ParamTable* const global = globalSettings_.table();
  ParamTable* const instruments = instrumentSettings_.table();
  size_t program = 0;
  for (const Record& record : bank.records) {
    switch (record.tag) {
      case ProgramChunks::kGlobalTag:
        if (!global) return 0;
        global->readState(record.bytes, record.size, 0);
        break;
      case ProgramChunks::kInstrumentTag:
        if (!instruments) return 0;
        instruments->readState(record.bytes, record.size, record.order);
        break;
      case ProgramChunks::kTuningTag:
        if (!tuningTable_) return 0;
        tuningTable_->readState(record.bytes, record.size, record.order);
        // The tuning re-reads the file it names and replaces frequencies that are not numbers.
        tuning_.changed(0, -1);
        break;
      case ProgramChunks::kControllerTag:
        if (!controllerTable_) return 0;
        controllerTable_->readState(record.bytes, record.size, record.order);
        break;
      case ProgramChunks::kMidiTag:
        break;
      case ProgramChunks::kProgramTag:
        loadBankProgram(record, bank.programs[program++], block);
        break;
      default:
        // The parse ended at this record: the load stops here.
        postMismatchBox(record, true, currentInstrument_);
        break;
    }
  }
  afterBankLoad();
  setSynthEdited(false);
  return bank.size;
}

// A 'PROG' record: the program chunk of the instrument its order names (none beyond the chunk
// buffers), whose voices the bank's block frees too.
void PluginBase::loadBankProgram(const Record& record, const ProgramParse& parse,
                                 AudioBlockFreeingVoices& block) {
  const int32_t slot = record.order;
  const int32_t size = record.size - ProgramChunks::kRecordHeaderSize;
  if (!programs_.hasChunkBuffers() || slot < 0 || slot >= setup_.chunkBufferCount || size <= 0)
    return;
  const uint8_t* bytes = record.bytes + ProgramChunks::kRecordHeaderSize;
  std::vector<uint8_t> copy(bytes, bytes + size);
  if (engine(slot)) block.alsoFree(slot);
  installProgram(slot, copy, parse, block);
}

void PluginBase::afterBankLoad() {
  const int32_t edit = clampInstrument(globalSettings_.value(0, GlobalSettings::kEditIns));
  currentInstrument_ = edit;
  selectInstrument(edit);
  curProgram = instrumentSettings_.value(edit, InstrumentSettings::kProgram);
  muteSolo_.recount();
}
