// The base of a VST 2 plug-in object: it owns the effect record (cEffect) that the host sees,
// turns the core dispatcher opcodes into virtual calls with the customary default answers, and
// wraps the core host-callback requests. AudioEffectX adds the extended opcodes and requests;
// plug-ins derive from AudioEffectX.
//
// Threads: the host calls process / processReplacing (and effProcessEvents) on its audio thread
// and every other opcode on its user-interface thread; this class adds no locking of its own.
// Lifetime: the object is created by the entry function and deleted by effClose (after the
// virtual close()); deleting it directly is allowed for an object the host never closed.
// The host callback may be null (tests, tools): every request then answers as "not supported".
#pragma once

#include <cstddef>

#include "vst/AEffEditor.h"
#include "vst/AEffect.h"
#include "vst/AEffectX.h"

// Copies src into dst of capacity bytes (terminating zero included), cutting it to fit.
// Nothing happens when dst is null or capacity is 0; a null src gives "".
void vstCopyString(char* dst, const char* src, size_t capacity);

class AudioEffect {
 public:
  // host: the host callback (may be null). numPrograms / numParams: the counts announced in the
  // effect record. The record starts as the interface's defaults: magic 'VstP', 1 input,
  // 2 outputs, unique id 'NoEf', version 1, no flags.
  AudioEffect(audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams);
  // Deletes the editor, if any.
  virtual ~AudioEffect();
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // Maps an opcode to a virtual call. Opcodes that need a pointer answer 0 when it is null;
  // unknown opcodes answer 0. effClose runs close() and then deletes this object.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt);

  // The record to hand to the host (from the entry function).
  AEffect* getAeffect() { return &cEffect; }

  // ---- Lifecycle (user-interface thread) ----
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float rate) { sampleRate = rate; }       // Hz
  virtual void setBlockSize(VstInt32 frames) { blockSize = frames; }  // largest block to come

  // ---- Audio (audio thread) ----
  // Accumulating form: adds into outputs. inputs / outputs: numInputs / numOutputs buffers.
  virtual void process(float** /*inputs*/, float** /*outputs*/, VstInt32 /*frames*/) {}
  // Replacing form: overwrites outputs.
  virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, VstInt32 /*frames*/) {}
  virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/,
                                      VstInt32 /*frames*/) {}

  // ---- Parameters: index 0 .. numParams - 1, values normalized 0..1 ----
  virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
  virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
  // Sets the parameter (own setParameter first), then tells the host (audioMasterAutomate).
  virtual void setParameterAutomated(VstInt32 index, float value);
  // Texts: the host's buffers hold kVstMaxParamStrLen bytes by contract, though most give more.
  virtual void getParameterName(VstInt32 /*index*/, char* text) { *text = 0; }
  virtual void getParameterLabel(VstInt32 /*index*/, char* text) { *text = 0; }
  virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { *text = 0; }

  // ---- Programs: 0 .. numPrograms - 1 (the dispatcher drops numbers out of range) ----
  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgramName(char* /*name*/) {}
  virtual void getProgramName(char* name) { *name = 0; }  // kVstMaxProgNameLen bytes

  // ---- Chunks: isPreset true = the current program, false = the whole bank ----
  // *data receives a pointer owned by the plug-in, valid until the next getChunk; -> bytes.
  virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/ = false) { return 0; }
  // -> bytes taken, 0 on refusal.
  virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/ = false) {
    return 0;
  }

  // ---- Editor ----
  // Takes ownership; sets or clears effFlagsHasEditor with it.
  virtual void setEditor(AEffEditor* newEditor);
  AEffEditor* getEditor() const { return editor; }

  // ---- Effect record setters (construction / open) ----
  void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
  void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
  void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
  void setInitialDelay(VstInt32 frames) { cEffect.initialDelay = frames; }
  void setVersion(VstInt32 version) { cEffect.version = version; }
  void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
  void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
  void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
  void hasEditor(bool state = true) { setFlag(effFlagsHasEditor, state); }
  void hasVu(bool state = true) { setFlag(effFlagsHasVu, state); }
  void hasClip(bool state = true) { setFlag(effFlagsHasClip, state); }
  void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }

  float getSampleRate() const { return sampleRate; }
  VstInt32 getBlockSize() const { return blockSize; }
  audioMasterCallback getHostCallback() const { return audioMaster; }

  // ---- Host requests (safe without a host) ----
  // The host's raw audioMasterVersion answer; 0 without a host. The static form is for the
  // entry function, which must ask before any object exists.
  static VstInt32 hostVersion(audioMasterCallback host);
  VstInt32 hostVersion();
  // The customary form: the host's version, 1 for an old host answering 0 or for no host.
  VstInt32 getMasterVersion();
  VstInt32 getCurrentUniqueId();
  void masterIdle();

 protected:
  // Calls the host with this effect; 0 without a host.
  VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  void setFlag(VstInt32 flag, bool state);

  // Trampolines from the record into the object; each does nothing for a record without one.
  static VstIntPtr VSTCALLBACK dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index,
                                                   VstIntPtr value, void* ptr, float opt);
  static void VSTCALLBACK processClass(AEffect* e, float** inputs, float** outputs,
                                       VstInt32 frames);
  static void VSTCALLBACK processClassReplacing(AEffect* e, float** inputs, float** outputs,
                                                VstInt32 frames);
  static void VSTCALLBACK processClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                                      VstInt32 frames);
  static void VSTCALLBACK setParameterClass(AEffect* e, VstInt32 index, float value);
  static float VSTCALLBACK getParameterClass(AEffect* e, VstInt32 index);

  float sampleRate = 44100.0f;  // Hz, as last set by the host
  AEffEditor* editor = nullptr;
  audioMasterCallback audioMaster;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram = 0;  // the current program the SDK keeps
  VstInt32 blockSize = 1024;
  AEffect cEffect;
};
