// Construction, the host lifecycle (open, close, suspend, resume, setSampleRate), blocking the
// audio cycle and the registry forwarding of PluginBase. The audio cycle is AudioCycle, messages
// and idle are in PluginIdle.cpp.
#include "plugin/PluginBase.h"

#include <cstdio>
#include <limits>
#include <new>

#include "platform/Clock.h"
#include "platform/LibraryPath.h"
#include "plugin/AntiDenormal.h"
#include "plugin/HostKind.h"

using platform::Clock;

namespace {
// The longest preset path in characters; loadPresetPaths adds one for the terminator, so its
// buffer holds 320 bytes.
constexpr size_t kMaxPathLength = 319;

// Building a std::string from a null pointer is undefined, so a null text in the setup becomes an
// empty one here.
std::string textOrEmpty(const char* text) {
  return text ? std::string(text) : std::string();
}
}  // namespace

// It runs while the base class is being constructed, before setup_ exists and before the setup is
// checked, so it is static and has to cope with bad counts. Several instruments are announced as
// one index range: 4 instruments of 256 parameters give (4 + 1) x 256 - 1 = 1279.
int32_t PluginBase::announcedParamCount(const PluginSetup& setup) {
  if (setup.instrumentCount <= 1) return setup.visibleParamCount;
  // The product is taken in 64 bits because two 32-bit counts can overflow 32; the result is then
  // held between 0 and the int32_t maximum.
  const int64_t count = (static_cast<int64_t>(setup.instrumentCount) + 1) *
                            static_cast<int64_t>(setup.paramsPerInstrument) -
                        1;
  if (count > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return count < 0 ? 0 : static_cast<int32_t>(count);
}

// Members are built in the order the header declares them, whatever the order written here.
// hostParameters_ is handed messages_ before messages_ is constructed, so its constructor may only
// keep the reference. cycle_ comes after the gate and the messages it uses.
PluginBase::PluginBase(const PluginSetup& setup)
    : AudioEffectX(setup.host, setup.programCount, announcedParamCount(setup)),
      setup_(setup),
      sysGlo_(setup.settingsName),
      globalSettings_(setup.outputSelectorCount),
      instrumentSettings_(setup.programCount, setup.outputSelectorCount),
      controllerAssignment_(this, setup.settingsName),
      voiceAssignment_(setup.voiceCount, instrumentSettings_),
      moduleFiles_(*this, setup.productName),
      hostParameters_(*this, setup.instrumentCount, registry_, globalSettings_,
                      controllerAssignment_, messages_),
      cycle_(*this, gate_, messages_, globalSettings_, instrumentSettings_, setup.instrumentCount),
      muteSolo_(instrumentSettings_, setup.instrumentCount) {
  random_.seed(Clock::milliseconds());
  registry_.setTuning(&tuning_);
  // Non-zero while construction or open is under way; suspend asks the host for events only when
  // it is 0.
  loadingCounter_ = 1;

  // Instrument counts of 0 would leave nothing to clamp instrument indices to.
  setupValid_ = setup.hostParamTableSize < kMaxHostParamTableSize &&
                setup.visibleParamCount <= setup.hostParamTableSize && setup.instrumentCount >= 1 &&
                setup.instrumentCount < kMaxInstrumentCount && setup.hostParamTableSize >= 0 &&
                setup.voiceCount >= 0 && setup.chunkBufferCount >= 0;
  // An invalid setup leaves an object with empty names, whose open returns at once, so opened_
  // stays false and the other lifecycle calls do nothing.
  if (!setupValid_) return;

  // The object keeps its own copies of the texts and points setup_ at them, so setup() does not
  // depend on how long the caller's strings live. These strings must not be modified later, since
  // that could leave the pointers in setup_ dangling.
  productName_ = textOrEmpty(setup.productName);
  versionText_ = textOrEmpty(setup.version);
  settingsName_ = textOrEmpty(setup.settingsName);
  identifierList_ = textOrEmpty(setup.identifierList);
  setup_.productName = productName_.c_str();
  setup_.version = versionText_.c_str();
  setup_.settingsName = settingsName_.c_str();
  setup_.identifierList = identifierList_.c_str();
  // One slot for each instrument; loadPresetPaths and storeSettings index this list by instrument
  // without a range check.
  programs_.presetPaths().assign(static_cast<size_t>(setup.instrumentCount), std::string());
  registry_.setInstrumentCount(setup.instrumentCount);

  if (setup.host) {
    programsAreChunks(true);
    canProcessReplacing(true);
    hasVu(false);
    hasClip(false);
    setNumInputs(0);
    isSynth(true);
  }
  dummy_.defineOnOff("Dummy", 0);
  // Virtual calls in a constructor reach only this class's versions of initSharedBuffers and
  // detectHost; open calls both again, when an override in a derived class is reached.
  initSharedBuffers();
  detectHost();
  loadingCounter_ = 0;
}

PluginBase::~PluginBase() {
  // The worker stops first because its runs call idle on this object. The messages are discarded
  // last, so anything posted while the editor goes away is dropped as well.
  messages_.stopWorker();
  // The editor goes while the object is whole: its destructor withdraws from it.
  setEditor(nullptr);
  messages_.discardAll();
}

// ---- Opening and closing ----

bool PluginBase::allocateOpenArrays() {
  if (!hostParameters_.make(setup_.hostParamTableSize)) return false;
  programs_.makeChunkBuffers(setup_.chunkBufferCount);
  voiceAssignment_.makeVoiceTable();
  // With nothrow, a lack of memory gives a null pointer, which isOpenComplete reports, instead of
  // an exception. The trailing parentheses zero the slots, so each one reads as "no instrument"
  // until setInstrument fills it.
  instruments_.reset(new (std::nothrow) InstrumentEngine*[setup_.instrumentCount]());
  return isOpenComplete();
}

void PluginBase::freeOpenArrays() {
  hostParameters_.drop();
  programs_.dropChunkBuffers();
  voiceAssignment_.dropVoiceTable();
  // Only the array of pointers is released; the engines it pointed to are not deleted here.
  instruments_.reset();
}

bool PluginBase::isOpenComplete() const {
  return hostParameters_.made() && programs_.hasChunkBuffers() &&
         voiceAssignment_.hasVoiceTable() && instruments_;
}

// Failure is silent: opened_ stays false, which is why resume and setSampleRate test it again
// after calling this.
void PluginBase::open() {
  if (opened_.load() || !setupValid_) return;
  loadingCounter_ = 1;
  if (!allocateOpenArrays()) return;

  // One reading starts all the timers. With the last idle time set to now, a host that supplies
  // idle counts as recent in hostIdleRecent for the first 1000 ms, before its first idle call has
  // come.
  const uint32_t now = Clock::milliseconds();
  openTime_.store(now);
  lastIdleTime_.store(now);
  cycle_.setSelfIdleTime(now);
  lastOncePerSecondTime_.store(now);

  registerModuleGroup(&globalSettings_, sizeof(GlobalSettings), 0, 1);
  registerModuleGroup(&instrumentSettings_, sizeof(InstrumentSettings), 0, 1);
  // The tuning's single set is the one bank chunks carry.
  tuning_.buildTable(&tuningTable_);
  sysGlo_.buildTable(&sysGloTable_);
  controllerAssignment_.buildTable(&controllerTable_);

  detectHost();
  if (canHostDo("supplyIdle") > 0) {
    hostSuppliesIdle_.store(true);
    needIdle();
  }
  initSharedBuffers();
  // The worker only tries the mutex. close calls stopWorker while holding it, so a blocking lock
  // here could leave the two threads waiting for each other.
  messages_.startWorker([this] {
    std::unique_lock<std::recursive_mutex> side(interfaceSide_, std::try_to_lock);
    if (side.owns_lock()) idle();
  });
  // Set near the end, once the tables and the worker exist, because opened_ is what the other
  // calls test before they touch the arrays.
  setOpened(isOpenComplete());
  loadingCounter_ = 0;
}

void PluginBase::close() {
  std::lock_guard<std::recursive_mutex> side(interfaceSide_);
  if (!opened_.load()) return;
  // The host has stopped calling the audio cycle by now; hold it off anyway while the arrays
  // it reads go away.
  gate_.holdOff();
  messages_.stopWorker();

  // storeSettings writes the counts held by the audio cycle, so these are first set from the
  // global settings; otherwise a layout the cycle had taken on would be stored instead.
  setOutputCounts(globalSettings_.value(0, GlobalSettings::kStereoOuts),
                  globalSettings_.value(0, GlobalSettings::kMonoOuts));
  storeSettings();

  registry_.clear();
  freeOpenArrays();
  setOpened(false);
  // Reopened only after the arrays are gone and opened_ is false; from then on engine() answers
  // null for every index.
  gate_.reopen();
}

void PluginBase::suspend() {
  if (!opened_.load()) return;
  for (int32_t i = 0; i < setup_.instrumentCount; ++i)
    if (instruments_[i]) instruments_[i]->suspend();
  for (int32_t v = 0; v < setup_.voiceCount; ++v)
    if (VoiceBase* voice = voiceAssignment_.voice(v)) voice->suspend();
  if (loadingCounter_ == 0) wantEvents(1);
}

// A host may resume before it has opened the object or set a rate, so both are made up for here.
// The second test of opened_ catches an open that failed.
void PluginBase::resume() {
  if (!opened_.load()) open();
  if (!opened_.load()) return;
  if (hostSuppliesIdle_.load()) needIdle();
  libraryFolder_ = platform::LibraryPath::directory();
  // 44100 Hz stands in until the host gives a rate, because readiness and the module registry
  // depend on a valid one.
  if (!cycle_.sampleRateValid()) setSampleRate(44100.0f);

  // What the registry holds is read once, at the first resume. (The modules' own loaded flags
  // stay false on a machine without copies; asking them alone would read the preset paths
  // again at every resume and drop the ones changed since.)
  if (!registryRead_) {
    registryRead_ = true;
    if (!sysGlo_.isLoaded()) {
      sysGlo_.loadFromRegistry();
      loadPresetPaths();
      // The reactions are run for each setting in this enum range, so whatever follows these
      // settings takes up the loaded values.
      for (int32_t p = SysGlo::kKnobMovement; p <= SysGlo::kPanMode; ++p)
        parameterChanged(0, &sysGlo_, p);
    }
    if (!controllerAssignment_.isLoaded()) controllerAssignment_.loadFromRegistry();
  }

  // Held from here to the reopen, so that no cycle renders voices and instruments that are only
  // partly reset.
  gate_.holdOff();

  resetSound();
  for (int32_t v = 0; v < setup_.voiceCount; ++v)
    if (VoiceBase* voice = voiceAssignment_.voice(v)) voice->resume();
  for (int32_t i = 0; i < setup_.instrumentCount; ++i) {
    // The reset has ended the held notes, so the stored count starts again from 0.
    instrumentSettings_.setValue(i, InstrumentSettings::kNotesOn, 0);
    if (instruments_[i]) instruments_[i]->resume();
  }

  gate_.reopen();
  updateReady();
  // The scan can load a preset, and a load blocks the audio cycle through the same gate, so it
  // comes after the reopen.
  if (!presetsScanned_.load()) scanPresets();
  wantEvents(1);
}

void PluginBase::setSampleRate(float rate) {
  if (!opened_.load()) open();
  if (!opened_.load()) return;
  AudioEffectX::setSampleRate(rate);
  // The limit is exclusive: 1000 Hz is invalid, 44100 Hz valid. The flag is set before updateReady
  // so that readiness is worked out from the new rate.
  const bool valid = rate > kMinimumSampleRate;
  cycle_.setSampleRateValid(valid);
  updateReady();

  for (int32_t v = 0; v < setup_.voiceCount; ++v)
    if (VoiceBase* voice = voiceAssignment_.voice(v)) voice->setSampleRate(rate);
  for (int32_t i = 0; i < setup_.instrumentCount; ++i)
    if (instruments_[i]) instruments_[i]->setSampleRate(rate);
  // This reaches the modules registered so far. The registry is given the rate as well, with 0
  // standing for "no valid rate", just as before each registration.
  registry_.forEachInstance([rate](ModuleBase& module) { module.setSampleRate(rate); });
  registry_.setSampleRate(valid ? rate : 0.0f);
  // Comes last, so that a product's override finds voices, instruments and modules already at the
  // new rate.
  rateChanged();
}

// Instrument i starts on program i and only the first is marked edited: three instruments get
// programs 0, 1, 2 and edited flags 1, 0, 0. The product's defaults come last and can override
// these values.
void PluginBase::initInstruments() {
  for (int32_t i = 0; i < setup_.instrumentCount; ++i) {
    instrumentSettings_.setValue(i, InstrumentSettings::kProgram, i);
    instrumentSettings_.setValue(i, InstrumentSettings::kEdited, i == 0 ? 1 : 0);
  }
  initInstrumentDefaults();
}

void PluginBase::reloadOutputConfig() {
  // The counts are taken over before the loop because globalSettings_ is itself the first instance
  // of a registered group and loses its values in the reset. They are written back from the cycle
  // afterwards.
  setOutputCounts(globalSettings_.value(0, GlobalSettings::kStereoOuts),
                  globalSettings_.value(0, GlobalSettings::kMonoOuts));
  for (int32_t g = 0; g < registry_.groupCount(); ++g)
    if (ModuleBase* first = registry_.group(g)->first()) first->resetParameters();
  globalSettings_.setValue(0, GlobalSettings::kStereoOuts, cycle_.stereoOutputs());
  globalSettings_.setValue(0, GlobalSettings::kMonoOuts, cycle_.monoOutputs());
  initInstruments();
}

// ---- The settings store ----

void PluginBase::loadPresetPaths() {
  char name[96];
  char path[kMaxPathLength + 1];
  for (int32_t i = 0; i < setup_.instrumentCount; ++i) {
    // The name must match the one storeSettings writes, for example "XLoadPresetPath0" for
    // settings name "X" and instrument 0. An instrument whose value cannot be read keeps the path
    // it has.
    std::snprintf(name, sizeof name, "%sLoadPresetPath%ld", settingsName_.c_str(),
                  static_cast<long>(i));
    if (registryStore_.readString(name, path, sizeof path))
      programs_.presetPaths()[static_cast<size_t>(i)] = path;
  }
}

// Output counts are stored under the product name, preset paths under the settings name.
void PluginBase::storeSettings() {
  char name[96];
  std::snprintf(name, sizeof name, "%sStereoOuts", productName_.c_str());
  registryStore_.writeNumber(name, cycle_.stereoOutputs());
  std::snprintf(name, sizeof name, "%sMonoOuts", productName_.c_str());
  registryStore_.writeNumber(name, cycle_.monoOutputs());
  for (int32_t i = 0; i < setup_.instrumentCount; ++i) {
    const std::string& path = programs_.presetPaths()[static_cast<size_t>(i)];
    // An empty path is not written, so a value stored earlier stays in the registry.
    if (path.empty()) continue;
    std::snprintf(name, sizeof name, "%sLoadPresetPath%ld", settingsName_.c_str(),
                  static_cast<long>(i));
    registryStore_.writeString(name, path.c_str());
  }
}

// Returns a reference, so the empty answer has to be a static string that outlives the call. The
// list is empty when the setup was invalid; otherwise the index is clamped, so with one instrument
// index 5 reads path 0.
const std::string& PluginBase::presetPath(int32_t instrument) const {
  static const std::string none;
  if (programs_.presetPaths().empty()) return none;
  const int32_t last = static_cast<int32_t>(programs_.presetPaths().size()) - 1;
  return programs_.presetPaths()[static_cast<size_t>(instrument < 0      ? 0
                                                     : instrument > last ? last
                                                                         : instrument)];
}

// ---- Blocking the audio cycle ----

void PluginBase::blockAudioFreeingVoices(int32_t instrument) {
  // When beginBlock answers true, this call closes the gate. The fade must come before that, since
  // it needs audio cycles that still run. In either case the voices are freed afterwards, and one
  // unblockAudio has to follow.
  if (gate_.beginBlock()) {
    fadeOutBeforeBlock(this->instrument(instrument));
    gate_.closeForBlock();
  }
  freeVoicesUnderBlock(instrument);
}

void PluginBase::freeVoicesUnderBlock(int32_t instrument) {
  // The parameter hides the method of the same name, hence this->. The method clamps its index
  // just as clampInstrument does below, so the engine and the freed voices belong to the same
  // instrument.
  InstrumentEngine* engine = this->instrument(instrument);
  voiceAssignment_.freeInstrument(clampInstrument(instrument));
  if (!engine) return;
  // The request is withdrawn whether the fade finished or ran out of time, so that it does not
  // still stand when cycles go on.
  engine->cancelFadeOut();
  // Between two cycles of the audio thread no cycle could fade the voices; the next one starts
  // where the last one ended, so their sum can fall from there instead.
  if (onAudioThread()) engine->smoothVoiceLoss();
}

// The voices a block frees fade out first, on the audio thread, while its cycles go on. The
// wait is bounded, and there is none when no cycle can run meanwhile: before the audio cycle is
// ready, or when the block is asked for on the audio thread itself; it ends early when the host
// has stopped rendering (no cycle for kFadeNoCycleMilliseconds).
void PluginBase::fadeOutBeforeBlock(InstrumentEngine* engine) {
  if (!engine || !gate_.isReady() || onAudioThread()) return;
  engine->requestFadeOut();
  const uint32_t start = Clock::milliseconds();
  const int64_t framesBefore = cycle_.sampleCounter();
  // Both the steps and the clock are bounded because a 1 ms sleep may take longer. If each took 15
  // ms, the loop would end after 14 sleeps, at 210 ms; the step count ends it even if the clock
  // stood still.
  for (uint32_t step = 0; step < kFadeWaitMilliseconds && !engine->fadedOut(); ++step) {
    // Unsigned subtraction gives the right span even when the 32-bit millisecond clock wraps
    // during the wait.
    const uint32_t waited = Clock::milliseconds() - start;
    if (waited >= kFadeWaitMilliseconds) break;
    // An unchanged sample counter after 50 ms means that no cycle has rendered since the wait
    // began. Once the counter has moved, only the fade's end or the full limit ends the wait.
    if (waited >= kFadeNoCycleMilliseconds && cycle_.sampleCounter() == framesBefore) break;
    Clock::sleep(kFadeWaitStepMilliseconds);
  }
}

void PluginBase::unblockAudio() {
  gate_.endBlock();
}

// ---- Instruments and voices ----

int32_t PluginBase::clampInstrument(int32_t index) const {
  // Relies on at least one instrument, which the constructor's check demands. With 4 instruments,
  // -1 gives 0 and 7 gives 3.
  const int32_t last = setup_.instrumentCount - 1;
  return index < 0 ? 0 : index > last ? last : index;
}

// An index out of range lands on the nearest instrument here, whereas engine() answers null for
// it.
InstrumentEngine* PluginBase::instrument(int32_t index) {
  return instruments_ ? instruments_[clampInstrument(index)] : nullptr;
}

void PluginBase::setInstrument(int32_t index, InstrumentEngine* engine) {
  // The index is refused rather than clamped, since clamping would overwrite another instrument's
  // slot.
  if (!instruments_ || index < 0 || index >= setup_.instrumentCount) return;
  instruments_[index] = engine;
  if (engine) engine->attachVoices(&voiceAssignment_.pool(), voiceAssignment_.voiceTable());
}

void PluginBase::setVoice(int32_t index, VoiceBase* voice) {
  voiceAssignment_.setVoice(index, voice);
}

// ---- Registry forwarding ----

int32_t PluginBase::registerModuleGroup(ModuleBase* first, std::ptrdiff_t stride, int32_t order,
                                        int32_t count) {
  // Set before the group is added, so that the registry has the current rate, or 0 while none is
  // valid, when it takes in the new modules.
  registry_.setSampleRate(cycle_.sampleRateValid() ? getSampleRate() : 0.0f);
  return registry_.registerGroup(first, stride, order, count);
}

int32_t PluginBase::registerModuleGroupSparse(ModuleBase* first, int32_t order, int32_t count) {
  registry_.setSampleRate(cycle_.sampleRateValid() ? getSampleRate() : 0.0f);
  return registry_.registerGroupSparse(first, order, count);
}

bool PluginBase::setGroupInstance(int32_t group, int32_t index, ModuleBase* module) {
  return registry_.setGroupInstance(group, index, module);
}

void PluginBase::registerSharedBus(float* bus, int32_t group, int32_t busIndex,
                                   const float* silentSource) {
  registry_.registerSharedBus(bus, group, busIndex, silentSource);
}

bool PluginBase::registerInstrumentRoute(const char* name, int32_t group, int32_t busIndex,
                                         float* bus, int32_t selector, int32_t selectorValue) {
  return registry_.registerInstrumentRoute(name, group, busIndex, bus, selector, selectorValue);
}

void PluginBase::applyInstrumentRoutes(int32_t instrument) {
  // synthGlobal_ is null until the product has called setSynthGlobal.
  registry_.applyInstrumentRoutes(instrument, synthGlobal_);
}

bool PluginBase::moduleFileCommand(ModuleBase* module, int32_t instrument,
                                   ModuleFileCommand command, const char* moduleName) {
  return moduleFiles_.moduleFileCommand(module, instrument, command, moduleName);
}

// ---- Identity ----

void PluginBase::detectHost() {
  char product[kVstMaxProductStrLen] = {};
  // A host that gives no name leaves the kind found earlier in place; adaptsOutputLayout depends
  // on it.
  if (!getHostProductString(product)) return;
  // Ends the text within the buffer even if the host filled all of it.
  product[kVstMaxProductStrLen - 1] = '\0';
  hostKind_.store(HostKind::fromProductString(product));
}

void PluginBase::initSharedBuffers() {
  AntiDenormal::fill();
}

VstPlugCategory PluginBase::getPlugCategory() {
  return kPlugCategSynth;
}

bool PluginBase::getEffectName(char* name) {
  if (!name) return false;
  vstCopyString(name, productName_.c_str(), kVstMaxEffectNameLen);
  return true;
}

bool PluginBase::getProductString(char* text) {
  if (!text) return false;
  vstCopyString(text, productName_.c_str(), kVstMaxProductStrLen);
  return true;
}

bool PluginBase::getVendorString(char* text) {
  if (!text) return false;
  vstCopyString(text, "Quirtel", kVstMaxVendorStrLen);
  return true;
}
