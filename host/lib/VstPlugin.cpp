/*
 * Drives one VST 2 plug-in through its effect record. load() or loadEntry() obtains the record
 * from the entry function, attach() checks it and ties it to host_, and close() ends it before the
 * library is unloaded. Most calls then go through dispatch(), while parameter values and audio use
 * the record's own function pointers. All of them depend on effect_, whose null value means
 * nothing is loaded. Audio runs on buffers sized by prepareBuffers(), which has to come before
 * processing because the frame limit starts at 0; the channel counts are compared again at each
 * process call.
 */
#include "host/lib/VstPlugin.h"

#include <algorithm>
#include <cstring>

#include "vst/AudioEffect.h"

namespace {
// Text answers are read into this much zeroed space: far more than the interface's limits,
// because plug-ins commonly write longer names than those limits allow.
constexpr size_t kTextBufferBytes = 512;
}  // namespace

// Closing in the body matters: host_ and library_ are still alive here, and the plug-in may call
// back into the host while it handles effClose.
VstPlugin::~VstPlugin() {
  close();
}

// Any plug-in already loaded is closed first, so a failed load leaves the object empty instead of
// keeping the old effect.
bool VstPlugin::load(const std::string& path) {
  close();
  error_.clear();
  if (!library_.open(path)) {
    error_ = library_.error();
    return false;
  }
  AEffect* effect = nullptr;
  {
    // The inner braces end the announcement as soon as the entry returns; from attach() on, the
    // effect's user field leads callbacks to this host.
    VstHost::EntryScope scope(&host_);
    effect = library_.entry()(VstHost::callback);
  }
  if (!attach(effect)) {
    // attach() left effect_ null, so there is no effect to send effClose to and only the library
    // has to be released.
    library_.close();
    return false;
  }
  return true;
}

// library_ stays closed on this path, so the code behind the entry must outlive the effect by
// other means.
bool VstPlugin::loadEntry(VstPluginMainProc entry) {
  close();
  error_.clear();
  if (!entry) {
    error_ = "no entry function";
    return false;
  }
  AEffect* effect = nullptr;
  {
    VstHost::EntryScope scope(&host_);
    effect = entry(VstHost::callback);
  }
  return attach(effect);
}

// effect_ is set only after both checks pass, so isLoaded() implies a record with the right magic.
// Setting user lets callbacks from any thread find host_, whereas the scope used during loading
// covers just the loading thread.
bool VstPlugin::attach(AEffect* effect) {
  if (!effect) {
    error_ = "the plug-in's entry returned no effect (it refused the host or failed to start)";
    return false;
  }
  if (effect->magic != kEffectMagic) {
    // Not ours to close: an unknown record may not even have a dispatcher.
    error_ = "the plug-in's entry returned a record without the VstP magic";
    return false;
  }
  effect->user = &host_;
  effect_ = effect;
  return true;
}

// effect_ is cleared before effClose is sent, so a nested close() or dispatch() during that call
// finds no effect and cannot close it twice. The library goes last because the dispatcher's code
// lives in it. Buffers and error_ are left as they are.
void VstPlugin::close() {
  if (effect_) {
    AEffect* effect = effect_;
    effect_ = nullptr;
    if (effect->dispatcher) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }
  library_.close();
}

// A guard for callers: true means return at once. It writes error_ although it is const, which is
// why that field is mutable. The record getters below test effect_ themselves and leave error_
// alone.
bool VstPlugin::noEffect() const {
  if (effect_) return false;
  error_ = "no plug-in loaded";
  return true;
}

// This and the getters below read the live record each time, so a count the plug-in changes is
// seen at the next call.
VstInt32 VstPlugin::numPrograms() const {
  return effect_ ? effect_->numPrograms : 0;
}
VstInt32 VstPlugin::numParams() const {
  return effect_ ? effect_->numParams : 0;
}
VstInt32 VstPlugin::numInputs() const {
  return effect_ ? effect_->numInputs : 0;
}
VstInt32 VstPlugin::numOutputs() const {
  return effect_ ? effect_->numOutputs : 0;
}
VstInt32 VstPlugin::flags() const {
  return effect_ ? effect_->flags : 0;
}
VstInt32 VstPlugin::uniqueId() const {
  return effect_ ? effect_->uniqueID : 0;
}
VstInt32 VstPlugin::version() const {
  return effect_ ? effect_->version : 0;
}

// A record without a dispatcher is answered with 0 and no error text.
VstIntPtr VstPlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                              float opt) {
  if (noEffect() || !effect_->dispatcher) return 0;
  // effClose destroys the effect, so it is routed through close(), which also forgets the pointer
  // and unloads the library. Sent directly, it would leave effect_ pointing at a deleted record.
  // The answer is 1 whatever the plug-in returned.
  if (opcode == effClose) {
    close();
    return 1;
  }
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void VstPlugin::open() {
  dispatch(effOpen);
}

// The host's value changes first, so a plug-in that asks for the sample rate or time while
// handling the opcode already gets the new rate. setBlockSize() keeps the same order.
void VstPlugin::setSampleRate(float rate) {
  host_.time.sampleRate = rate;
  dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void VstPlugin::setBlockSize(VstInt32 frames) {
  host_.blockSize = frames;
  dispatch(effSetBlockSize, 0, frames);
}

void VstPlugin::resume() {
  dispatch(effMainsChanged, 0, 1);
}
void VstPlugin::suspend() {
  dispatch(effMainsChanged, 0, 0);
}
VstIntPtr VstPlugin::idle() {
  return dispatch(effIdle);
}
VstIntPtr VstPlugin::startProcess() {
  return dispatch(effStartProcess);
}
VstIntPtr VstPlugin::stopProcess() {
  return dispatch(effStopProcess);
}

// Because the buffer starts zeroed, a plug-in that writes nothing yields "". The last byte is
// zeroed again after the call, so building the string stops within the 512 bytes even if the
// plug-in filled them all.
std::string VstPlugin::readText(VstInt32 opcode, VstInt32 index) {
  char text[kTextBufferBytes] = {};
  dispatch(opcode, index, 0, text);
  text[kTextBufferBytes - 1] = 0;
  return text;
}

std::string VstPlugin::effectName() {
  return readText(effGetEffectName);
}
std::string VstPlugin::vendorString() {
  return readText(effGetVendorString);
}
std::string VstPlugin::productString() {
  return readText(effGetProductString);
}
VstInt32 VstPlugin::vendorVersion() {
  return static_cast<VstInt32>(dispatch(effGetVendorVersion));
}
VstInt32 VstPlugin::vstVersion() {
  return static_cast<VstInt32>(dispatch(effGetVstVersion));
}
VstInt32 VstPlugin::plugCategory() {
  return static_cast<VstInt32>(dispatch(effGetPlugCategory));
}

// The opcode takes a writable pointer, so the plug-in gets a zero-terminated copy and cannot alter
// the caller's text.
VstInt32 VstPlugin::canDo(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back(0);
  return static_cast<VstInt32>(dispatch(effCanDo, 0, 0, copy.data()));
}

VstIntPtr VstPlugin::keysRequired() {
  return dispatch(effKeysRequired);
}

VstIntPtr VstPlugin::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return dispatch(effVendorSpecific, index, value, ptr, opt);
}

bool VstPlugin::outputProperties(VstInt32 index, VstPinProperties& properties) {
  memset(&properties, 0, sizeof(properties));
  return dispatch(effGetOutputProperties, index, 0, &properties) != 0;
}

bool VstPlugin::inputProperties(VstInt32 index, VstPinProperties& properties) {
  memset(&properties, 0, sizeof(properties));
  return dispatch(effGetInputProperties, index, 0, &properties) != 0;
}

// This bypasses dispatch(), so both the effect and the function pointer have to be tested here.
float VstPlugin::getParameter(VstInt32 index) {
  if (noEffect() || !effect_->getParameter) return 0.0f;
  return effect_->getParameter(effect_, index);
}

void VstPlugin::setParameter(VstInt32 index, float value) {
  if (noEffect() || !effect_->setParameter) return;
  effect_->setParameter(effect_, index, value);
}

std::string VstPlugin::parameterName(VstInt32 index) {
  return readText(effGetParamName, index);
}
std::string VstPlugin::parameterLabel(VstInt32 index) {
  return readText(effGetParamLabel, index);
}
std::string VstPlugin::parameterDisplay(VstInt32 index) {
  return readText(effGetParamDisplay, index);
}

// Asks the plug-in for one name after another, so the cost grows with the parameter count. Without
// an effect numParams() is 0, so the loop is skipped and the answer is -1.
VstInt32 VstPlugin::findParameter(const std::string& name) {
  for (VstInt32 index = 0; index < numParams(); ++index) {
    if (parameterName(index) == name) return index;
  }
  return -1;
}

VstInt32 VstPlugin::program() {
  return static_cast<VstInt32>(dispatch(effGetProgram));
}
void VstPlugin::setProgram(VstInt32 program) {
  dispatch(effSetProgram, 0, program);
}
std::string VstPlugin::programName() {
  return readText(effGetProgramName);
}

// The name is copied into a local buffer whose size is the copy limit. That buffer ends with this
// call, so the plug-in has to take its own copy while handling the opcode.
void VstPlugin::setProgramName(const std::string& name) {
  char text[kVstMaxProgNameLen] = {};
  vstCopyString(text, name.c_str(), sizeof(text));
  dispatch(effSetProgramName, 0, 0, text);
}

// Works like readText() but keeps the dispatcher's answer for ok, which readText() discards. The
// category travels in the value argument.
std::string VstPlugin::programNameIndexed(VstInt32 index, VstInt32 category, bool* ok) {
  char text[kTextBufferBytes] = {};
  VstIntPtr answer = dispatch(effGetProgramNameIndexed, index, category, text);
  if (ok) *ok = answer != 0;
  text[kTextBufferBytes - 1] = 0;
  return text;
}

bool VstPlugin::copyProgram(VstInt32 destination) {
  return dispatch(effCopyProgram, destination) != 0;
}

// The plug-in stores the address of its own memory in data and answers the size in bytes. The
// bytes are copied at once, so the result does not depend on how long the plug-in keeps that
// memory. A size of 0 or less, or a null address, gives an empty vector.
std::vector<uint8_t> VstPlugin::getChunk(bool isPreset) {
  void* data = nullptr;
  VstIntPtr size = dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
  if (size <= 0 || !data) return {};
  const auto* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

VstIntPtr VstPlugin::setChunk(const std::vector<uint8_t>& data, bool isPreset) {
  // An empty chunk is refused here with 0, and the plug-in is not called.
  if (data.empty()) return 0;
  // The plug-in gets its own writable copy: the interface passes a non-const pointer.
  std::vector<uint8_t> copy(data);
  return dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(copy.size()), copy.data());
}

VstIntPtr VstPlugin::processEvents(VstEventList& events) {
  return processEvents(events.events());
}

VstIntPtr VstPlugin::processEvents(VstEvents* events) {
  return dispatch(effProcessEvents, 0, 0, events);
}

// Rebuilds everything, so pointers obtained earlier from input(), output() or the pointer arrays
// become invalid and samples are lost. With maxFrames 512 and two outputs it makes two buffers of
// 512 floats and three pointers, the last one null.
void VstPlugin::prepareBuffers(VstInt32 maxFrames) {
  bufferFrames_ = std::max<VstInt32>(maxFrames, 0);
  auto allocate = [this](std::vector<std::vector<float>>& buffers, std::vector<float*>& pointers,
                         VstInt32 channels) {
    // A negative count has to become 0 before the cast: -1 as size_t would ask for an enormous
    // allocation.
    channels = std::max<VstInt32>(channels, 0);
    buffers.assign(static_cast<size_t>(channels), std::vector<float>(bufferFrames_, 0.0f));
    pointers.assign(static_cast<size_t>(channels) + 1, nullptr);  // never an empty array
    for (VstInt32 i = 0; i < channels; ++i) pointers[i] = buffers[i].data();
  };
  allocate(inputs_, inputPointers_, numInputs());
  allocate(outputs_, outputPointers_, numOutputs());
}

// Returns true when the buffers already fit. Otherwise it rebuilds them at the same frame length
// and returns false; going from 2 to 4 outputs also zeroes any input already written, because both
// sides are reallocated.
bool VstPlugin::buffersMatch() {
  // A plug-in may change its channel counts (in open, or later through ioChanged); the pointer
  // arrays must then grow with them before it reads them.
  if (inputs_.size() == static_cast<size_t>(std::max<VstInt32>(numInputs(), 0)) &&
      outputs_.size() == static_cast<size_t>(std::max<VstInt32>(numOutputs(), 0)))
    return true;
  prepareBuffers(bufferFrames_);
  return false;
}

void VstPlugin::processReplacing(VstInt32 frames) {
  if (noEffect() || !effect_->processReplacing) return;
  buffersMatch();
  // Keeps the plug-in inside the buffers: with 512 prepared, a request for 1024 runs 512 frames,
  // and a negative one becomes 0. At 0 the plug-in is not called at all, which is also the result
  // before prepareBuffers().
  frames = std::clamp<VstInt32>(frames, 0, bufferFrames_);
  if (frames == 0) return;
  effect_->processReplacing(effect_, inputPointers_.data(), outputPointers_.data(), frames);
}

// By VST 2 convention this older call adds to the outputs instead of overwriting them, so use
// fillOutputs(0) first when a block should not pile onto the previous one.
void VstPlugin::process(VstInt32 frames) {
  if (noEffect() || !effect_->process) return;
  buffersMatch();
  frames = std::clamp<VstInt32>(frames, 0, bufferFrames_);
  if (frames == 0) return;
  effect_->process(effect_, inputPointers_.data(), outputPointers_.data(), frames);
}

// Covers the whole prepared length, so after a shorter block the samples beyond it still show this
// value unless the plug-in wrote there.
void VstPlugin::fillOutputs(float value) {
  for (auto& buffer : outputs_) std::fill(buffer.begin(), buffer.end(), value);
}

// The range is that of the prepared buffers, not the record's count, so the answer is null until
// prepareBuffers() has run. Fetch the pointer again after a process call, since that may
// reallocate.
float* VstPlugin::output(int channel) {
  if (channel < 0 || channel >= static_cast<int>(outputs_.size())) return nullptr;
  return outputs_[channel].data();
}

float* VstPlugin::input(int channel) {
  if (channel < 0 || channel >= static_cast<int>(inputs_.size())) return nullptr;
  return inputs_[channel].data();
}

// The plug-in answers with a pointer to its own rectangle, which is copied right away. Both a
// nonzero answer and a non-null pointer are needed; otherwise rect keeps its old contents.
bool VstPlugin::editGetRect(ERect& rect) {
  ERect* answer = nullptr;
  if (!dispatch(effEditGetRect, 0, 0, &answer) || !answer) return false;
  rect = *answer;
  return true;
}

// window is the platform's native parent window handle and is passed through unchanged.
bool VstPlugin::editOpen(void* window) {
  return dispatch(effEditOpen, 0, 0, window) != 0;
}
void VstPlugin::editClose() {
  dispatch(effEditClose);
}
void VstPlugin::editIdle() {
  dispatch(effEditIdle);
}
