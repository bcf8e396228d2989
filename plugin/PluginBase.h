#pragma once
// The framework plug-in object: everything that faces the host, written for any number of
// instruments, voices, programs and host parameters (the construction parameters). It carries
// the design's operation names and forwards their state and work to owned collaborators, each in
// its own files: the audio cycle (AudioCycle: output configuration, readiness flags, the render
// of a block) and its gate (AudioCycleGate), the host parameters (HostParameterStore: the table,
// resolving, writing, notifying, controller assignments), the program store (ProgramStore: chunk
// buffers, bank area, preset lists and paths, the restore guard), the message hub (MessageHub:
// the two rings and the idle worker) and voice assignment (VoiceAssignment). It also owns the
// settings modules and the module registry. The product class derives from it.
//
// Threads. The host's audio thread calls process / processReplacing (and the MIDI intake); the
// user-interface thread calls everything else. They meet through the audio cycle's gate
// (AudioCycleGate: the user-interface side sets `blocked` and waits in 30 ms sleeps until
// `inCycle` is clear before it changes voices or loads programs), through the two message rings
// (MessageHub), and through the instrument engine's own locks. Idle work the host does not ask for
// runs on the IdleWorker thread, never on the audio thread.
//
// Lifecycle: constructed by the entry function; open (tables, registry, synthesizer);
// setSampleRate / setBlockSize / resume in any order, each of setSampleRate and resume opening
// the object first when needed; audio cycles while ready; suspend / resume pairs; close.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineConstants.h"
#include "engine/voice/EngineHost.h"
#include "engine/voice/InstrumentEngine.h"
#include "engine/voice/VoiceBase.h"
#include "engine/voice/VoicePool.h"
#include "modules/ModuleBase.h"
#include "modules/ModuleFileHost.h"
#include "modules/NoteEvent.h"
#include "modules/ParamDesc.h"
#include "modules/PresetFileList.h"
#include "plugin/AudioCycle.h"
#include "plugin/AudioCycleGate.h"
#include "plugin/ChunkBuffer.h"
#include "plugin/HostParamEntry.h"
#include "plugin/HostParameterStore.h"
#include "plugin/MessageHub.h"
#include "plugin/ModuleFiles.h"
#include "plugin/ModuleRegistry.h"
#include "plugin/MuteSolo.h"
#include "plugin/ParameterEditor.h"
#include "plugin/PluginMessage.h"
#include "plugin/ProgramChunks.h"
#include "plugin/ProgramStore.h"
#include "plugin/RandomGenerator.h"
#include "plugin/VoiceAssignment.h"
#include "settings/ControllerAssignment.h"
#include "settings/GlobalSettings.h"
#include "settings/InstrumentSettings.h"
#include "settings/RegistryStore.h"
#include "settings/SysGlo.h"
#include "settings/TuningModule.h"
#include "vst/AudioEffectX.h"

// Construction parameters, in the order the framework takes them.
struct PluginSetup {
  audioMasterCallback host = nullptr;
  int32_t chunkBufferCount = 0;     // ChunkBuffer slots for chunks handed to the host
  int32_t programCount = 0;         // numPrograms announced; upper bound of program numbers
  int32_t hostParamTableSize = 0;   // HostParamEntry records; must be below 1023
  int32_t visibleParamCount = 0;    // announced to the host; must not exceed the table size
  int32_t paramsPerInstrument = 0;  // host index = instrument x this + entry
  int32_t instrumentCount = 0;      // 1..31
  int32_t voiceCount = 0;           // voices and voice slots
  int32_t outputSelectorCount = 0;  // range of the instruments' Output setting
  const char* productName = "";     // effect and product name; prefix of output registry values
  const char* version = "";         // source of the vendor version
  const char* settingsName = "";    // prefix of the per-instrument preset-path values
  const char* identifierList = "";  // four-character ids accepted in chunks and preset files
};

class AudioBlockFreeingVoices;

class PluginBase : public AudioEffectX,
                   public ModuleFileHost,
                   public EngineHost,
                   private AudioCycle::Host,
                   private HostParameterStore::Owner,
                   private ModuleFiles::Owner {
 public:
  static constexpr int32_t kMaxHostParamTableSize = HostParameterStore::kMaxSize;
  static constexpr int32_t kMaxInstrumentCount = MuteSolo::kMaxInstruments;  // exclusive
  static constexpr int32_t kParamStreamCount = 32;
  static constexpr int32_t kParamStreamLength = kStreamEntries;  // per control step of a chunk
  static constexpr int32_t kBusLength = kBusSamples;
  static constexpr uint32_t kBlockPollMilliseconds = AudioCycleGate::kPollMilliseconds;
  // A block waits at most this long for the fade of the voices it frees (3 ms, then the
  // effects' tails, at the pace of the host's audio cycles), in steps of the second.
  static constexpr uint32_t kFadeWaitMilliseconds = 200;
  static constexpr uint32_t kFadeWaitStepMilliseconds = 1;
  static constexpr uint32_t kFadeNoCycleMilliseconds = 50;
  static constexpr uint32_t kHostIdleQuietMilliseconds = 1000;
  static constexpr uint32_t kOncePerSecondMilliseconds = 1000;
  static constexpr float kMinimumSampleRate = 1000.0f;  // Hz, exclusive

  explicit PluginBase(const PluginSetup& setup);
  ~PluginBase() override;

  // ---- Host lifecycle (user-interface thread) ----
  void open() override;
  void close() override;
  void suspend() override;
  void resume() override;
  void setSampleRate(float rate) override;  // Hz; valid above 1000
  // The host's idle call: runs idle, -> 1.
  VstInt32 fxIdle() override;
  // The host's opcodes, those of the user-interface thread made one at a time with the idle
  // worker's runs (see interfaceSide_).
  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt) override;

  // ---- Audio cycle (audio thread). Inputs are never read. ----
  // Accumulating: adds the instruments' sound into the outputs.
  void process(float** inputs, float** outputs, VstInt32 frames) override;
  // Replacing: connected outputs get the anti-denormal pattern, then the instruments' sound.
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
  // MIDI of the coming block: each event goes, with its offset, to the event queue of every
  // instrument that listens on its channel (system messages to instrument 0). Dropped while the
  // audio cycle is blocked. -> 1.
  VstInt32 processEvents(VstEvents* events) override;

  // ---- Identity (any time, before open too) ----
  VstPlugCategory getPlugCategory() override;
  bool getEffectName(char* name) override;
  bool getProductString(char* text) override;
  bool getVendorString(char* text) override;

  // ---- Programs, banks and chunks (PluginPrograms.cpp, PluginChunks.cpp) ----
  // A program is the n-th file (sorted by name without regard to case) of the program file
  // list; selecting it loads that FXP file. The host keeps the whole state as one opaque bank
  // chunk (or program chunk). Every call here is for the user-interface thread (or idle); a
  // load holds the audio cycle off and reads records under the instrument's render lock. A
  // chunk or file that is malformed, or a load that cannot get the render lock, changes
  // nothing and answers 0 / false.
  //
  // From a tool linking orbex_plugin, without a host:
  //   OrbexPlugin plugin(nullptr);
  //   plugin.open(); plugin.setSampleRate(44100.0f); plugin.resume();
  //   plugin.loadPresetFile("Bass.fxp");     // true: the program is the current sound
  //   plugin.savePresetFile("Copy.fxp");     // true: the current sound as an FXP file
  // (resume scans the "OrbexFx/DemoFx" folder beside the program and loads its first file,
  // when there is one.)
  void setProgram(VstInt32 program) override;  // ignored for 1000 ms after a setChunk
  void setProgramName(char* name) override;    // reads at most kVstMaxProgNameLen bytes
  void getProgramName(char* name) override;    // writes at most kVstMaxProgNameLen bytes
  // Name of program file `index` (0..127), "empty" beyond the folder's files; at most
  // kVstMaxProgNameLen bytes are written. False for a null text or an index outside 0..127.
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  bool copyProgram(VstInt32 destination) override;  // false
  // The bank (or the current instrument's program) as bytes the plug-in keeps until the next
  // call; 0 when there is none.
  VstInt32 getChunk(void** data, bool isPreset) override;
  // -> the bytes taken, 0 when refused (nothing changed then).
  VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override;

  virtual bool acceptUnknownRecord(uint32_t tag);  // false
  virtual int32_t getBankChunk(void** data);
  // The records of a bank parsed by setChunk, loaded while `held` keeps the audio cycle off.
  // -> the bank's size, 0 when a table it needs is missing.
  virtual int32_t loadBankChunk(const ProgramChunks::BankParse& bank,
                                AudioBlockFreeingVoices& held);
  // The instrument is also the chunk buffer slot. -> size, 0 when nothing was loaded.
  virtual int32_t setProgramChunk(int32_t instrument, const void* data, int32_t size);
  // The parsed chunk into the instrument (audio cycle held off), then its refresh.
  virtual bool applyProgramChunk(int32_t slot, int32_t instrument,
                                 const ProgramChunks::ProgramParse& parse);
  // -> size; -1 for an instrument without a chunk buffer, -2 for a null data pointer.
  virtual int32_t getProgramChunk(int32_t instrument, void** data);
  virtual void afterBankLoad();
  // The current instrument's program as an FXP file, then the host is told (Dummy entry).
  virtual bool savePresetFile(const char* path);
  // An FXP file into the current instrument. False (and the sound unchanged) when the file
  // cannot be opened, has a foreign identifier, a bad chunk size, is shorter than its chunk or
  // its chunk is malformed.
  virtual bool loadPresetFile(const char* path);
  // `subfolder` beside the plug-in's library ("OrbexFx/DemoFx").
  virtual void scanPresetFolder(const char* subfolder);
  virtual bool stepProgram(int32_t instrument, bool up);
  virtual bool isAcceptedId(uint32_t id) const;
  bool buildProgramChunk(int32_t instrument, int32_t slot);
  // False for a refused parse or when the render lock could not be had (nothing read then).
  bool loadProgramRecords(int32_t instrument, const ProgramChunks::ProgramParse& parse);
  // Bank and Program of the instrument from where the path lies in the preset lists.
  void locatePresetPath(int32_t instrument, const char* path);
  // The scan of a preset folder given by its full path: its sub-folders become the banks, its
  // files the programs, and the first file is loaded (not over a state a chunk restored).
  void scanPresetDirectory(const char* folder);
  // The reactions to the instrument settings' "Preset Load Path" and "Preset Save Path": load
  // the file it names ("This preset could not be loaded!" in a "Load Error" box on failure) or
  // save to it.
  bool loadPresetPathSetting(int32_t instrument);
  bool savePresetPathSetting(int32_t instrument);
  bool presetNamesAvailable() const { return programs_.namesAvailable(); }

  // ---- Host capabilities (HostCapabilities.cpp; any time, before open too) ----
  // The version text as a number of at least 1000: its first digit taken again and again
  // ("2.2.2" gives 2222).
  VstInt32 getVendorVersion() override;
  // 1 for "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "midiProgramNames";
  // -1 for anything else (exact, case-sensitive).
  VstInt32 canDo(char* text) override;
  bool keysRequired() override;  // true: the editor takes key strokes
  // The host's mouse wheel ('stCA', 'Whee', distance in steps) goes to the editor: 1 when it
  // used it. Without an editor, and for any other request: 0.
  VstIntPtr vendorSpecific(VstInt32 a, VstIntPtr b, void* pointer, float value) override;
  // With one stereo pair and no mono output every pin is "Orbex" (the product name), stereo.
  // Otherwise the pairs are "Or S00".. (two pins each) and the mono outputs after them
  // "Or M01"..; false for null properties.
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;

  // ---- Host parameters (PluginParameters.cpp) ----
  // Host index = instrument x paramsPerInstrument + entry; the entry is a row of the host
  // parameter table and the editor's tag. Positions are normalized 0..1. User-interface thread
  // (some hosts automate from their audio thread); writes into sound modules take the
  // instrument's parameter lock, reads take none. Before open the texts try to open first.
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;                    // the index is the entry
  void getParameterName(VstInt32 index, char* text) override;     // up to 24 bytes
  void getParameterLabel(VstInt32 index, char* text) override;    // up to 24 bytes
  void getParameterDisplay(VstInt32 index, char* text) override;  // 23 bytes
  // The editor's display: `length` bytes (1..65535; the editor passes 320).
  virtual void getParameterDisplay(int32_t index, char* text, int32_t length);
  // The editor's automated set of an entry: a pending controller learn takes it as target;
  // visible entries tell the host, the others change silently.
  void setParameterAutomated(VstInt32 entry, float value) override;
  // Editor helpers; an entry that does not resolve reads 0 (Dummy's info) and ignores writes.
  virtual int32_t getParameterValue(int32_t entry);
  virtual void setParameterValue(int32_t entry, int32_t value);
  virtual float getParameterDefault(int32_t entry);
  virtual void getParameterInfo(int32_t entry, ParamInfo& info);
  // Moves the integer value exactly one step (direction +1 or -1), as an automated set.
  virtual void stepParameter(int32_t entry, int32_t direction);
  // Texts (names, paths) change only here, and only here do the preset path entries load or
  // save their file: a host's normalized set of a text entry changes nothing.
  virtual void setParameterText(int32_t entry, const char* text);
  virtual void getParameterText(int32_t entry, char* text, size_t capacity);

  // Resolving, writing and notifying are HostParameterStore's; see there. Its steps call each
  // other there (a write notifies the editor and sets the edit flag), not through these
  // forwards; only the reactions (parameterChanged) come back to the object.
  using ResolvedParameter = HostParameterStore::Resolved;
  ResolvedParameter resolveHostParameter(int32_t entry) const {
    return hostParameters_.resolve(entry);
  }
  void setModuleParameter(int32_t entry, ModuleBase* module, int32_t instrument, int32_t parameter,
                          float value) {
    hostParameters_.setModuleParameter(entry, module, instrument, parameter, value);
  }
  void moduleParameterChanged(ModuleBase* module, int32_t parameter, int32_t instrument) {
    hostParameters_.moduleParameterChanged(module, parameter, instrument);
  }
  void hostParameterChanged(int32_t entry) { hostParameters_.hostParameterChanged(entry); }
  void setSynthEdited(bool edited) { hostParameters_.setSynthEdited(edited); }
  // Varies the listed entries of the instrument by the global "Generation Range".
  virtual void randomizeParameters(int32_t instrument, const int32_t* entries, int32_t count);
  // The editor announces itself (null when it goes). Any thread may read it.
  void setParameterEditor(ParameterEditor* editor) { hostParameters_.setEditor(editor); }
  ParameterEditor* parameterEditor() const { return hostParameters_.editor(); }
  // Null outside the table or before open.
  const HostParamEntry* hostParameter(int32_t entry) const { return hostParameters_.entry(entry); }
  const HostParamLinks* hostParameterLinks(int32_t entry) const {
    return hostParameters_.links(entry);
  }
  static constexpr int32_t kApplyControllerCommand = HostParameterStore::kApplyControllerCommand;

  // ---- Framework operations (virtual, in the framework's order) ----
  virtual bool isOpenComplete() const;
  virtual void updateReady();
  // Output counts from the global settings, every group's first instance reset to defaults,
  // counts written back, instruments initialised. User-interface thread.
  virtual void reloadOutputConfig();
  // Drains idleQueue; from fxIdle, the editor's timer and the idle worker. Runs on one thread at
  // a time: a call while another thread is inside returns at once.
  virtual void idle();
  virtual void detectHost();
  virtual void initSharedBuffers();
  // A note through the global settings' keyboard parameter: queued for the instrument's next
  // cycle. User-interface thread.
  virtual void playEditorNote(int32_t instrument, const NoteEvent& event);
  // Starts the slot's voice for the note it was assigned. Audio thread.
  virtual void startVoice(int32_t instrument, int32_t slot, bool stolen);
  virtual bool selectBank(int32_t instrument, int32_t bank);
  virtual bool selectProgram(int32_t instrument, int32_t program);
  virtual void scanPresets();
  virtual void refreshInstrument(int32_t instrument);
  virtual void selectInstrument(int32_t instrument);
  virtual int32_t currentInstrument() const { return currentInstrument_; }
  virtual void setTempo(float beatsPerMinute);  // walks every module; then rateChanged
  virtual void rateChanged() {}
  // Codes not handled elsewhere; false for a code it does not know.
  virtual bool command(int32_t code, int32_t instrument, int32_t value, void* data);
  // The editor's full refresh, when one is announced.
  virtual void refreshEditor() { hostParameters_.refreshEditor(); }
  virtual void parameterChanged(int32_t instrument, ModuleBase* module, int32_t parameter);
  virtual void oncePerSecond() {}
  virtual void initInstruments();
  virtual void initInstrument(int32_t /*instrument*/) {}
  virtual void initInstrumentDefaults() {}
  virtual void handleAudioMessage(const PluginMessage& message);
  virtual void handleIdleMessage(const PluginMessage& message);

  // ---- Messages ----
  // Push a message (PluginMessage's makers); false when not queued (code 0 or a full ring).
  // Any thread.
  bool postIdle(const PluginMessage& message) { return messages_.postIdle(message); }
  bool postAudio(const PluginMessage& message) { return messages_.postAudio(message); }
  MessageQueue& audioQueue() { return messages_.audioQueue(); }
  MessageQueue& idleQueue() { return messages_.idleQueue(); }

  // ---- Module registry (user-interface thread, while opening) ----
  int32_t registerModuleGroup(ModuleBase* first, std::ptrdiff_t stride, int32_t order,
                              int32_t count);
  int32_t registerModuleGroupSparse(ModuleBase* first, int32_t order, int32_t count);
  bool setGroupInstance(int32_t group, int32_t index, ModuleBase* module);
  void registerSharedBus(float* bus, int32_t group, int32_t busIndex, const float* silentSource);
  bool registerInstrumentRoute(const char* name, int32_t group, int32_t busIndex, float* bus,
                               int32_t selector, int32_t selectorValue);
  void applyInstrumentRoutes(int32_t instrument);
  const ModuleRegistry& moduleRegistry() const { return registry_; }

  // Every voice slot whose key is still down gets its note-off, every instrument its panic, the
  // pool its reset; queued editor notes are dropped. User-interface thread while blocked, or
  // the audio thread.
  void resetSound();

  // ---- Services to the engine (audio thread unless noted; see EngineHost) ----
  bool acceptsNote(int32_t instrument, int32_t channel, int32_t note, int32_t velocity) override;
  void noteOn(int32_t instrument, const NoteEvent& event) override;
  void noteOff(int32_t instrument, const NoteEvent& event) override;
  void freeVoice(int32_t slot) override;
  void releaseHeldVoices(int32_t instrument) override;
  VoicePool& voicePool() { return voiceAssignment_.pool(); }
  // Null outside 0 .. voice count - 1 or before open.
  VoiceBase* voice(int32_t slot) { return voiceAssignment_.voice(slot); }
  // Index clamped to the instruments (negative: 0); null when that slot holds none.
  InstrumentEngine* instrument(int32_t index);
  void programChangeRequest(int32_t instrument, int32_t program) override;
  void bankSelectRequest(int32_t instrument, int32_t bank) override;
  void controllerIntake(uint8_t status, uint8_t data1, uint8_t data2) override;
  void systemMessage(uint8_t status, uint8_t data1, uint8_t data2) override;
  int32_t pitchBendAmount(int32_t instrument) override;
  void setPitchBendAmount(int32_t instrument, int32_t semitones) override;
  float velocityCurve() override;
  float globalPitchOffset() override;
  // The host's transport for tempo-synced shared LFO phases: samples of a 4/4 bar and the song
  // position in samples; false without a time record with tempo and position, or when stopped.
  bool songPosition(int32_t& samplesPerBar, int32_t& position) override;
  int32_t random15() override { return random_.next(); }
  uint32_t milliseconds() override;
  void sleepMilliseconds(uint32_t milliseconds) override;
  // True when the instrument (clamped) receives the channel (clamped to 0..15).
  bool listensOn(int32_t channel, int32_t instrument);

  // ---- Services to the product and tests ----
  RandomGenerator& random() { return random_; }
  SysGlo& systemGlobal() { return sysGlo_; }
  GlobalSettings& globalSettings() { return globalSettings_; }
  InstrumentSettings& instrumentSettings() { return instrumentSettings_; }
  ControllerAssignment& controllerAssignment() { return controllerAssignment_; }
  TuningModule& tuning() { return tuning_; }
  // The tables of the three single-set settings modules, built by open.
  ParamTable* tuningTable() const { return tuningTable_; }
  ModuleBase* synthGlobal() const { return synthGlobal_; }
  float* paramStream(int32_t index) { return paramStreams_[index]; }
  const std::string& presetPath(int32_t instrument) const;
  const std::string& libraryFolder() const { return libraryFolder_; }
  // The preset folders (banks) and preset files (programs) as the editor's menus list them.
  const PresetFileList& presetFolderList() const { return programs_.bankList(); }
  const PresetFileList& presetProgramList() const { return programs_.programList(); }

  bool isOpen() const { return opened_.load(); }
  bool isReady() const { return gate_.isReady(); }
  bool isBlocked() const { return gate_.isBlocked(); }
  bool isInCycle() const { return gate_.isInCycle(); }
  // True on the thread that last entered the audio cycle or the MIDI intake (a host may also
  // automate parameters from there: such a write never waits for a lock).
  bool onAudioThread() const { return gate_.onAudioThread(); }
  bool outputsConfigured() const { return cycle_.outputsConfigured(); }
  bool sampleRateValid() const { return cycle_.sampleRateValid(); }
  bool hostSuppliesIdle() const { return hostSuppliesIdle_.load(); }
  bool presetsScanned() const { return presetsScanned_.load(); }
  bool setupValid() const { return setupValid_; }
  int32_t loadingCounter() const { return loadingCounter_; }
  int32_t hostKind() const { return hostKind_.load(); }
  int32_t stereoOutputs() const { return cycle_.stereoOutputs(); }
  int32_t monoOutputs() const { return cycle_.monoOutputs(); }
  int32_t outputTotal() const { return cycle_.outputTotal(); }
  int64_t sampleCounter() const { return cycle_.sampleCounter(); }
  double lastTempo() const { return cycle_.lastTempo(); }
  int32_t instrumentCount() const { return setup_.instrumentCount; }
  int32_t voiceCount() const { return setup_.voiceCount; }
  const PluginSetup& setup() const { return setup_; }
  const char* productName() const { return productName_.c_str(); }
  const char* settingsName() const { return settingsName_.c_str(); }
  int32_t controllerSwitchEntry() const { return controllerSwitchEntry_; }
  int32_t dummyEntry() const { return dummyEntry_; }
  const ParamDesc& dummy() const { return dummy_; }

  // Module files, the module clipboard and module resets (ModuleFiles). User-interface thread.
  bool moduleFileCommand(ModuleBase* module, int32_t instrument, ModuleFileCommand command,
                         const char* moduleName) override;
  ModuleFiles& moduleFiles() { return moduleFiles_; }

 protected:
  // The audio cycle's steps (AudioCycle). Audio thread.
  void clearOutputs(float** outputs, VstInt32 frames) { cycle_.clearOutputs(outputs, frames); }
  void renderCycle(float** outputs, VstInt32 frames) { cycle_.renderCycle(outputs, frames); }
  void configureOutputs() { cycle_.configureOutputs(); }

  // The instrument is handed the pool and the voice slots (all set by then).
  void setInstrument(int32_t index, InstrumentEngine* engine);
  void setVoice(int32_t index, VoiceBase* voice);
  void routeEvent(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2);
  int32_t clampInstrument(int32_t index) const;
  void setSynthGlobal(ModuleBase* module) { synthGlobal_ = module; }
  void setSpecialEntries(int32_t controllerSwitch, int32_t dummyEntry) {
    controllerSwitchEntry_ = controllerSwitch;
    dummyEntry_ = dummyEntry;
  }
  // Output counts as open sets them; the total is 2 x stereo + mono.
  void setOutputCounts(int32_t stereo, int32_t mono) { cycle_.setOutputCounts(stereo, mono); }
  void setOpened(bool opened) { opened_.store(opened); }
  // The product's table, from its open: `count` entries (at most the table size), then the
  // link lists of entries that share a module, instrument and parameter.
  void installHostParameters(const HostParamEntry* entries, int32_t count) {
    hostParameters_.install(entries, count);
  }
  // `linked` refreshes with `entry` (dropped when the list is full or already has it).
  void addHostParameterLink(int32_t entry, int32_t linked) {
    hostParameters_.addLink(entry, linked);
  }

  RegistryStore& registryStore() { return registryStore_; }
  PresetFileList& bankList() { return programs_.bankList(); }
  PresetFileList& programList() { return programs_.programList(); }
  // What selectProgram and selectBank do in a framework with preset folders: the file (folder)
  // n of the list for the current instrument; false when there is none or it did not load.
  bool selectProgramFile(int32_t instrument, int32_t program);
  bool selectBankFolder(int32_t instrument, int32_t bank);
  // A product class calls this first in its destructor: the idle worker calls virtual
  // operations, which must not reach a half-destroyed object.
  void stopIdleWork() { messages_.stopWorker(); }

  int32_t loadingCounter_ = 1;

 private:
  static int32_t announcedParamCount(const PluginSetup& setup);
  bool allocateOpenArrays();
  void freeOpenArrays();
  bool instrumentsPresent() const;

  // What the audio cycle needs of the object around it.
  bool pinConnected(int32_t output) override { return isOutputConnected(output); }
  int32_t pinCount() override { return cEffect.numOutputs; }
  bool adaptsOutputLayout() override;
  const VstTimeInfo* hostTime(VstInt32 wanted) override { return getTimeInfo(wanted); }
  void tempoChanged(float beatsPerMinute) override { setTempo(beatsPerMinute); }
  void audioMessage(const PluginMessage& message) override { handleAudioMessage(message); }
  InstrumentEngine* engine(int32_t index) override;
  void outputLayoutShown() override { refreshEditor(); }
  bool hostIdleRecent(uint32_t now) override;
  bool opened() override { return opened_.load(); }
  void recomputeReady() override { updateReady(); }
  void fadeOutBeforeBlock(InstrumentEngine* engine);
  void loadPresetPaths();
  void storeSettings();
  // Programs and chunks (PluginPrograms.cpp, PluginChunks.cpp).
  void keepPresetPath(const std::string& path);
  int32_t restoreBank(const uint8_t* data, int32_t size);
  // The chunk into the instrument's slot (`bytes` swapped in) and loaded from its parse.
  bool installProgram(int32_t instrument, std::vector<uint8_t>& bytes,
                      const ProgramChunks::ProgramParse& parse, AudioBlockFreeingVoices& held);
  void loadBankProgram(const ProgramChunks::Record& record,
                       const ProgramChunks::ProgramParse& parse, AudioBlockFreeingVoices& held);
  // "format mismatch ..." for the record in a box at the next idle ("Bank Load Error" with the
  // size, or "Instrument Load Error").
  void postMismatchBox(const ProgramChunks::Record& record, bool bank, int32_t instrument);

  // Host parameters (PluginParameters.cpp, ControllerIntake.cpp).
  int32_t entryOf(int32_t index) const;  // entry part of a host index; -1 for a negative one
  // MuteSolo's bookkeeping, then the editor's refresh.
  void muteSoloChanged(int32_t instrument, bool soloChanged);

  // What the host parameters need of the object around them.
  bool parametersOpen() const override { return opened_.load(); }
  int32_t editedInstrument() const override { return currentInstrument_; }
  // The framework's own settings modules (not the sound).
  bool isSettingsModule(const ModuleBase* module) const override;
  InstrumentEngine* lockingEngine(int32_t index) override { return engine(index); }
  EngineClock& lockClock() override { return *this; }
  bool writerOnAudioThread() const override { return onAudioThread(); }
  void reactToChange(int32_t instrument, ModuleBase* module, int32_t parameter) override {
    parameterChanged(instrument, module, parameter);
  }

  // Blocking the audio cycle: AudioBlockFreeingVoices, which says what they do. The block waits,
  // in 30 ms sleeps, for a running cycle to end.
  friend class AudioBlockFreeingVoices;
  void blockAudioFreeingVoices(int32_t instrument);
  // The instrument's voices freed under a block already held.
  void freeVoicesUnderBlock(int32_t instrument);
  void unblockAudio();

  // What module files need of the plug-in: the load lock, refreshes, the library's folder. A
  // module file's load spans two calls, so it pairs them itself.
  void holdAudioForLoad(int32_t instrument) override { blockAudioFreeingVoices(instrument); }
  void releaseAudioAfterLoad() override { unblockAudio(); }
  void moduleValuesChanged(int32_t instrument) override { refreshInstrument(instrument); }
  void refreshModuleEditor() override { refreshEditor(); }
  std::string moduleFilesPluginDirectory() override { return libraryFolder_; }

  PluginSetup setup_;
  bool setupValid_ = false;

  // Owned members, constructed in this order.
  SysGlo sysGlo_;
  GlobalSettings globalSettings_;
  InstrumentSettings instrumentSettings_;
  ControllerAssignment controllerAssignment_;
  TuningModule tuning_;
  RegistryStore registryStore_;
  ProgramStore programs_;
  ParamDesc dummy_;
  RandomGenerator random_;
  VoiceAssignment voiceAssignment_;
  ModuleRegistry registry_;
  ModuleFiles moduleFiles_;
  HostParameterStore hostParameters_;
  MessageHub messages_;
  AudioCycleGate gate_;
  AudioCycle cycle_;
  MuteSolo muteSolo_;

  // Allocated by open.
  std::unique_ptr<InstrumentEngine*[]> instruments_;

  ParamTable* tuningTable_ = nullptr;
  ParamTable* sysGloTable_ = nullptr;
  ParamTable* controllerTable_ = nullptr;
  ModuleBase* synthGlobal_ = nullptr;
  std::string productName_;
  std::string versionText_;
  std::string settingsName_;
  std::string identifierList_;
  std::string libraryFolder_;

  int32_t currentInstrument_ = 0;
  int32_t controllerSwitchEntry_ = -1;
  int32_t dummyEntry_ = -1;
  // Held through each user-interface opcode of the host and each run of the idle worker, so the
  // worker's program loads and message boxes never meet a chunk restore or a program change of
  // the host's thread half-way. The audio thread's opcodes never take it; effClose takes it in
  // close, since the object is deleted after it. The worker only tries it: while the host's
  // thread is inside a call, that run is left to the next request.
  std::recursive_mutex interfaceSide_;
  bool registryRead_ = false;

  std::atomic<int32_t> hostKind_{0};

  // Wall-clock milliseconds (32-bit, wrapping).
  std::atomic<uint32_t> openTime_{0};
  std::atomic<uint32_t> lastIdleTime_{0};
  std::atomic<uint32_t> lastOncePerSecondTime_{0};

  std::atomic<bool> opened_{false};
  std::atomic<bool> presetsScanned_{false};
  std::atomic<bool> hostSuppliesIdle_{false};

  float paramStreams_[kParamStreamCount][kParamStreamLength] = {};
};
