// The extended plug-in base: the VST 2 opcodes beyond the core (events, names, categories,
// capabilities, pins, idle, editor keys) as virtual calls with the customary default answers,
// and wrappers for the extended host requests. Plug-ins derive from this class and override
// what they support. Threads as in AudioEffect: effProcessEvents on the audio thread, every
// other opcode on the user-interface thread.
#pragma once

#include "vst/AudioEffect.h"

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams);

  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt) override;

  // ---- Events (audio thread, before the process call of the same block) ----
  // events: the block's list; each event's deltaFrames is its offset into the coming block.
  // The list is valid only during the call. -> 1 when taken (the host ignores the answer).
  virtual VstInt32 processEvents(VstEvents* /*events*/) { return 0; }

  // ---- Parameters ----
  virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return true; }
  virtual bool string2parameter(VstInt32 /*index*/, char* /*text*/) { return false; }

  // ---- Programs ----
  // category: -1 for all; index: program. text: kVstMaxProgNameLen bytes.
  virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) {
    return false;
  }
  virtual bool copyProgram(VstInt32 /*destination*/) { return false; }
  virtual bool beginSetProgram() { return false; }
  virtual bool endSetProgram() { return false; }

  // ---- Identity and capabilities ----
  virtual bool getInputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) {
    return false;
  }
  virtual bool getOutputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) {
    return false;
  }
  // Default: synth when effFlagsIsSynth is set, else unknown.
  virtual VstPlugCategory getPlugCategory();
  // Texts: kVstMaxEffectNameLen / kVstMaxVendorStrLen / kVstMaxProductStrLen bytes.
  virtual bool getEffectName(char* /*name*/) { return false; }
  virtual bool getVendorString(char* /*text*/) { return false; }
  virtual bool getProductString(char* /*text*/) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstIntPtr vendorSpecific(VstInt32 /*lArg*/, VstIntPtr /*lArg2*/, void* /*ptrArg*/,
                                   float /*floatArg*/) {
    return 0;
  }
  // -> 1 yes, -1 no, 0 don't know.
  virtual VstInt32 canDo(char* /*text*/) { return 0; }
  virtual VstInt32 getVstVersion() { return kVstVersion; }
  virtual VstInt32 getGetTailSize() { return 0; }  // frames; 0 = default, 1 = no tail
  virtual bool setBypass(bool /*onOff*/) { return false; }
  virtual bool setProcessPrecision(VstInt32 /*precision*/) { return false; }
  virtual VstInt32 getNumMidiInputChannels() { return 0; }
  virtual VstInt32 getNumMidiOutputChannels() { return 0; }
  virtual VstInt32 startProcess() { return 0; }
  virtual VstInt32 stopProcess() { return 0; }
  // True when the editor wants key strokes. The opcode answers the inverse (0 = wants keys),
  // the interface's old convention.
  virtual bool keysRequired() { return false; }
  // The host's idle call (effIdle), user-interface thread. -> 1 when idle work ran.
  virtual VstInt32 fxIdle() { return 0; }

  // ---- Effect record setters ----
  void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
  void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }

  // ---- Host requests (all answer "no" / null without a host) ----
  // The host's time information with the VstTimeInfoFlags in filter requested; null when the
  // host gives none. The record belongs to the host and is valid until the next request.
  VstTimeInfo* getTimeInfo(VstInt32 filter);
  // Asks the host for MIDI through processEvents (filter 1 = MIDI).
  bool wantEvents(VstInt32 filter = 1);
  bool sendVstEventsToHost(VstEvents* events);
  // Asks the host to keep calling effIdle.
  bool needIdle();
  bool ioChanged();
  // Editor size in pixels.
  bool sizeWindow(VstInt32 width, VstInt32 height);
  // text receives the host's name, kVstMaxProductStrLen / kVstMaxVendorStrLen bytes; "" and
  // false when the host gives none.
  bool getHostProductString(char* text);
  bool getHostVendorString(char* text);
  VstInt32 getHostVendorVersion();
  VstIntPtr hostVendorSpecific(VstInt32 lArg1, VstIntPtr lArg2, void* ptrArg, float floatArg);
  // The host's raw answer: 1 yes, -1 no, 0 don't know (also without a host).
  VstInt32 canHostDo(const char* text);
  // The host's pin answer, where 0 means connected. Without a host every pin counts as
  // connected, so a plug-in driven directly by a test still fills the buffers it is given.
  bool isInputConnected(VstInt32 input);
  bool isOutputConnected(VstInt32 output);
  bool updateDisplay();
  // Brackets a user's gesture on a parameter, so hosts record automation as one edit.
  bool beginEdit(VstInt32 index);
  bool endEdit(VstInt32 index);
};
