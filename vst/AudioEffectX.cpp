/*
 * Extends the base dispatcher with further opcodes and wraps further host requests as typed
 * methods. An opcode is matched here first and falls through to AudioEffect::dispatcher when it
 * has no case, so the base still handles opening, closing, programs and chunks. Requests to the
 * host are packed into the generic index, value, ptr and opt arguments of callHost, whose 0 answer
 * without a host decides what each wrapper then returns.
 */
#include "vst/AudioEffectX.h"

AudioEffectX::AudioEffectX(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : AudioEffect(host, programs, params) {}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
  char* text = static_cast<char*>(ptr);
  auto pins = static_cast<VstPinProperties*>(ptr);
  switch (opcode) {
    case effProcessEvents:
      return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
      return text && string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
      // The arguments swap places: value holds the category and index the program number.
      return text && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
    case effCopyProgram:
      return copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
      return pins && getInputProperties(index, pins) ? 1 : 0;
    case effGetOutputProperties:
      return pins && getOutputProperties(index, pins) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effSetBlockSizeAndSampleRate:
      // One opcode stands for two settings, so both virtual setters run, block size first; an
      // override of setBlockSize still sees the previous sample rate.
      setBlockSize(static_cast<VstInt32>(value));
      setSampleRate(opt);
      return 0;
    case effSetBypass:
      return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
      return text && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
      return text && getVendorString(text) ? 1 : 0;
    case effGetProductString:
      return text && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effVendorSpecific:
      // ptr is passed on without a null test, so an override must check it before use.
      return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
      return text ? canDo(text) : 0;
    case effGetTailSize:
      return getGetTailSize();
    case effIdle:
      return fxIdle();
    case effKeysRequired:
      // The answer is inverted: 1 tells the host that the plug-in does not need key strokes, 0
      // that it does.
      return keysRequired() ? 0 : 1;
    case effGetVstVersion:
      return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
      if (!editor) return 0;
      // The key is spread over three arguments: index is the character, value the virtual key and
      // opt the modifier bits as a float. An opt of 9.0 becomes 9, which is MODIFIER_SHIFT (1)
      // plus MODIFIER_CONTROL (8).
      VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
      bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
      return used ? 1 : 0;
    }
    case effSetEditKnobMode:
      return editor && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    case effBeginSetProgram:
      return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
      return endSetProgram() ? 1 : 0;
    case effStartProcess:
      return startProcess();
    case effStopProcess:
      return stopProcess();
    case effSetTotalSampleToProcess:
      return value;
    case effSetProcessPrecision:
      return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
      return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
      return getNumMidiOutputChannels();
    default:
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

VstPlugCategory AudioEffectX::getPlugCategory() {
  // Follows the synth bit in the record's flags as it stands at the time of the call, so the bit
  // must be set before the host asks.
  return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
  // The host returns an address as an integer. The result is null without a host, so callers must
  // test it before reading any field.
  return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::wantEvents(VstInt32 filter) {
  return callHost(audioMasterWantMidi, 0, filter) != 0;
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
  return events && callHost(audioMasterProcessEvents, 0, 0, events) != 0;
}

bool AudioEffectX::needIdle() {
  return callHost(audioMasterNeedIdle) != 0;
}

bool AudioEffectX::ioChanged() {
  return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height) {
  return callHost(audioMasterSizeWindow, width, height) != 0;
}

// The buffer is emptied before the request, so a host that writes nothing leaves "" and not old
// bytes. The false result for a missing host therefore still comes with a valid string.
bool AudioEffectX::getHostProductString(char* text) {
  if (!text) return false;
  *text = 0;
  return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostVendorString(char* text) {
  if (!text) return false;
  *text = 0;
  return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion() {
  return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

VstIntPtr AudioEffectX::hostVendorSpecific(VstInt32 lArg1, VstIntPtr lArg2, void* ptrArg,
                                           float floatArg) {
  return callHost(audioMasterVendorSpecific, lArg1, lArg2, ptrArg, floatArg);
}

VstInt32 AudioEffectX::canHostDo(const char* text) {
  if (!text) return 0;
  VstIntPtr answer = callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text));
  // Reduces the host's answer to its sign: 5 becomes 1, -3 becomes -1, and 0 stays 0, which is
  // also the result without a host.
  return answer > 0 ? 1 : (answer < 0 ? -1 : 0);
}

bool AudioEffectX::isInputConnected(VstInt32 input) {
  // Here 0 means connected, the reverse of the other yes/no requests, so a missing host reports
  // every pin as connected. The last argument selects the side: 0 for inputs, 1 for outputs.
  return callHost(audioMasterPinConnected, input, 0) == 0;
}

bool AudioEffectX::isOutputConnected(VstInt32 output) {
  return callHost(audioMasterPinConnected, output, 1) == 0;
}

bool AudioEffectX::updateDisplay() {
  return callHost(audioMasterUpdateDisplay) != 0;
}

// Opens an edit gesture on a parameter; setParameterAutomated calls belong between this and
// endEdit with the same index, so that the host can treat them as one movement.
bool AudioEffectX::beginEdit(VstInt32 index) {
  return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index) {
  return callHost(audioMasterEndEdit, index) != 0;
}
