/*
 * Connects the C record held by a VST host to a C++ object. The constructor fills the record with
 * static entry points and the object's address; each entry point recovers the object from that
 * address and makes a virtual call, so overrides in derived classes run. Opcodes pass through
 * dispatcher, which turns their untyped arguments into typed calls. Requests in the other
 * direction go through callHost, except the static hostVersion, which has no effect to name.
 */
#include "vst/AudioEffect.h"

#include <cstring>

// strnlen stops at capacity - 1, so a long src is not read past that point. With capacity 8,
// "abcdefghij" gives 7 copied bytes and the zero in dst[7]. The two buffers must not overlap,
// since memcpy does the copying.
void vstCopyString(char* dst, const char* src, size_t capacity) {
  if (!dst || capacity == 0) return;
  if (!src) src = "";
  size_t length = strnlen(src, capacity - 1);
  memcpy(dst, src, length);
  dst[length] = 0;
}

AudioEffect::AudioEffect(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : audioMaster(host), numPrograms(programs), numParams(params) {
  // Clearing comes first because the assignments below fill just part of the record; flags and
  // initialDelay, for instance, stay 0 until a setter changes them.
  memset(&cEffect, 0, sizeof(cEffect));
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchEffectClass;
  cEffect.process = processClass;
  cEffect.setParameter = setParameterClass;
  cEffect.getParameter = getParameterClass;
  cEffect.numPrograms = programs;
  cEffect.numParams = params;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.uniqueID = vstFourCharCode('N', 'o', 'E', 'f');
  cEffect.version = 1;
  cEffect.processReplacing = processClassReplacing;
  cEffect.processDoubleReplacing = processClassDoubleReplacing;
}

AudioEffect::~AudioEffect() {
  // Detached first: an editor's destructor may still talk to its effect.
  AEffEditor* owned = editor;
  editor = nullptr;
  delete owned;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      // The record is a member of this object, so the host's AEffect pointer becomes invalid here
      // too. The constant answer below touches no member after the delete.
      delete this;
      return 1;
    case effSetProgram:
      // The bound is the count given to the constructor: with 8 programs, 0 to 7 pass, while -1
      // and 8 leave the current program alone. The test uses the full-width value, before the
      // narrowing cast.
      if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (text) setProgramName(text);
      return 0;
    case effGetProgramName:
      // The default text getters write a zero through the pointer without looking at it, so the
      // null test has to happen here.
      if (text) getProgramName(text);
      return 0;
    case effGetParamLabel:
      if (text) getParameterLabel(index, text);
      return 0;
    case effGetParamDisplay:
      if (text) getParameterDisplay(index, text);
      return 0;
    case effGetParamName:
      if (text) getParameterName(index, text);
      return 0;
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case effMainsChanged:
      if (value)
        resume();
      else
        suspend();
      return 0;
    case effEditGetRect:
      // The out pointer is cleared before the editor is asked, so without an editor the host reads
      // null and not a stale rectangle.
      if (!ptr) return 0;
      *static_cast<ERect**>(ptr) = nullptr;
      return editor && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
      return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor) editor->close();
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    case effIdentify:
      return vstFourCharCode('N', 'v', 'E', 'f');
    case effGetChunk:
      if (!ptr) return 0;
      *static_cast<void**>(ptr) = nullptr;
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      // value carries the byte count, but setChunk takes 32 bits: on a 64-bit build 3000000000
      // would turn negative in the cast, so it is refused.
      if (!ptr || value <= 0 || value > INT32_MAX) return 0;
      return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
      return 0;
  }
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

// The new editor and its flag are in place before the old editor is deleted, so code run by the
// old destructor already sees the new state. Passing the current editor again keeps it alive; null
// removes it.
void AudioEffect::setEditor(AEffEditor* newEditor) {
  AEffEditor* previous = editor;
  editor = newEditor;
  setFlag(effFlagsHasEditor, editor != nullptr);
  if (previous != newEditor) delete previous;
}

VstInt32 AudioEffect::hostVersion(audioMasterCallback host) {
  if (!host) return 0;
  return static_cast<VstInt32>(host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f));
}

VstInt32 AudioEffect::hostVersion() {
  return static_cast<VstInt32>(callHost(audioMasterVersion));
}

VstInt32 AudioEffect::getMasterVersion() {
  VstInt32 version = hostVersion();
  return version ? version : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId() {
  return static_cast<VstInt32>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle() {
  callHost(audioMasterIdle);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt) {
  if (!audioMaster) return 0;
  return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
  if (state)
    cEffect.flags |= flag;
  else
    cEffect.flags &= ~flag;
}

static AudioEffect* objectOf(AEffect* e) {
  return e ? static_cast<AudioEffect*>(e->object) : nullptr;
}

VstIntPtr VSTCALLBACK AudioEffect::dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index,
                                                       VstIntPtr value, void* ptr, float opt) {
  AudioEffect* effect = objectOf(e);
  return effect ? effect->dispatcher(opcode, index, value, ptr, opt) : 0;
}

void VSTCALLBACK AudioEffect::processClass(AEffect* e, float** inputs, float** outputs,
                                           VstInt32 frames) {
  if (AudioEffect* effect = objectOf(e)) effect->process(inputs, outputs, frames);
}

void VSTCALLBACK AudioEffect::processClassReplacing(AEffect* e, float** inputs, float** outputs,
                                                    VstInt32 frames) {
  if (AudioEffect* effect = objectOf(e)) effect->processReplacing(inputs, outputs, frames);
}

void VSTCALLBACK AudioEffect::processClassDoubleReplacing(AEffect* e, double** inputs,
                                                          double** outputs, VstInt32 frames) {
  if (AudioEffect* effect = objectOf(e)) effect->processDoubleReplacing(inputs, outputs, frames);
}

void VSTCALLBACK AudioEffect::setParameterClass(AEffect* e, VstInt32 index, float value) {
  // Goes to setParameter and not setParameterAutomated, so a value that came from the host is not
  // reported back to it by this path.
  if (AudioEffect* effect = objectOf(e)) effect->setParameter(index, value);
}

float VSTCALLBACK AudioEffect::getParameterClass(AEffect* e, VstInt32 index) {
  AudioEffect* effect = objectOf(e);
  return effect ? effect->getParameter(index) : 0.0f;
}
