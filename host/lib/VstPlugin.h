// One VST 2 plug-in instance driven by this host: its library, its effect record, its host
// (VstHost, configurable before load) and owned audio buffers. Every call is safe without a
// loaded effect: it does nothing and answers 0, false or "" (error() then says "no plug-in
// loaded").
//
// Typical use (the order a host uses):
//   VstPlugin plugin;
//   plugin.host().productString = "Live 5.0";       // before load: asked during construction
//   if (!plugin.load(path)) fail(plugin.error());
//   plugin.open(); plugin.setSampleRate(44100); plugin.setBlockSize(512);
//   plugin.prepareBuffers(512); plugin.resume();
//   events.noteOn(100, 0, 60, 100); plugin.processEvents(events);
//   plugin.processReplacing(512); read plugin.output(0), plugin.output(1)
//   plugin.suspend(); plugin.close();              // the destructor also closes
//
// Threads: the owner calls from one thread, except that a test may drive processReplacing /
// processEvents from a second thread while the first calls the user-interface opcodes, as
// hosts do; this class adds no locking, and the buffers belong to the audio side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/PluginLibrary.h"
#include "host/lib/VstEventList.h"
#include "host/lib/VstHost.h"
#include "vst/AEffectX.h"

class VstPlugin {
 public:
  VstPlugin() = default;
  ~VstPlugin();
  VstPlugin(const VstPlugin&) = delete;
  VstPlugin& operator=(const VstPlugin&) = delete;

  VstHost& host() { return host_; }

  // ---- Loading ----
  // Opens the library and calls its entry with this host's callback. False when the library
  // or its entry is missing, the entry gives no effect (for example because the host version
  // is 0) or the record lacks the 'VstP' magic; error() then holds one line of text.
  bool load(const std::string& path);
  // The same from an entry function already in this process (tests of in-process effects).
  bool loadEntry(VstPluginMainProc entry);
  // effClose (which deletes the plug-in object), then the library is unloaded. Also for an
  // effect that was never opened. Idempotent.
  void close();
  bool isLoaded() const { return effect_ != nullptr; }
  AEffect* effect() const { return effect_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return library_.path(); }

  // ---- Record fields (0 without an effect) ----
  VstInt32 numPrograms() const;
  VstInt32 numParams() const;
  VstInt32 numInputs() const;
  VstInt32 numOutputs() const;
  VstInt32 flags() const;
  VstInt32 uniqueId() const;
  VstInt32 version() const;
  bool hasFlag(VstInt32 flag) const { return (flags() & flag) != 0; }

  // ---- Raw dispatch ----
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

  // ---- Lifecycle (user-interface thread) ----
  void open();                         // effOpen
  void setSampleRate(float rate);      // effSetSampleRate; also the host's time.sampleRate
  void setBlockSize(VstInt32 frames);  // effSetBlockSize; also the host's blockSize
  void resume();                       // effMainsChanged 1
  void suspend();                      // effMainsChanged 0
  VstIntPtr idle();                    // effIdle
  VstIntPtr startProcess();            // effStartProcess
  VstIntPtr stopProcess();             // effStopProcess

  // ---- Identity ----
  std::string effectName();
  std::string vendorString();
  std::string productString();
  VstInt32 vendorVersion();
  VstInt32 vstVersion();
  VstInt32 plugCategory();
  VstInt32 canDo(const std::string& text);  // 1, 0 or -1
  VstIntPtr keysRequired();                 // raw answer: 0 = the editor wants keys
  VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt);
  // False when the plug-in does not answer; the record is zeroed first.
  bool outputProperties(VstInt32 index, VstPinProperties& properties);
  bool inputProperties(VstInt32 index, VstPinProperties& properties);

  // ---- Parameters: normalized values 0..1 ----
  float getParameter(VstInt32 index);
  void setParameter(VstInt32 index, float value);
  // Texts are read into a large zeroed buffer, so a plug-in that writes past the interface's
  // 8 characters does no harm; the answer stops at the first zero.
  std::string parameterName(VstInt32 index);
  std::string parameterLabel(VstInt32 index);
  std::string parameterDisplay(VstInt32 index);
  // Index of the first parameter whose name equals name (case-sensitive), -1 when none.
  VstInt32 findParameter(const std::string& name);

  // ---- Programs ----
  VstInt32 program();
  void setProgram(VstInt32 program);
  std::string programName();
  void setProgramName(const std::string& name);
  // effGetProgramNameIndexed; ok (when given) receives the plug-in's answer.
  std::string programNameIndexed(VstInt32 index, VstInt32 category = -1, bool* ok = nullptr);
  bool copyProgram(VstInt32 destination);

  // ---- Chunks: isPreset true = the current program, false = the bank ----
  // A copy of the plug-in's chunk; empty when it gives none.
  std::vector<uint8_t> getChunk(bool isPreset);
  // The plug-in's answer (bytes taken, 0 on refusal).
  VstIntPtr setChunk(const std::vector<uint8_t>& data, bool isPreset);

  // ---- Events (audio thread, before the process call of the same block) ----
  VstIntPtr processEvents(VstEventList& events);
  VstIntPtr processEvents(VstEvents* events);

  // ---- Audio ----
  // Allocates zeroed input and output buffers of maxFrames for the record's channel counts
  // (call it after open, where plug-ins settle their counts; a later change of the counts
  // reallocates the buffers at the next process call).
  void prepareBuffers(VstInt32 maxFrames);
  VstInt32 bufferFrames() const { return bufferFrames_; }
  // Runs processReplacing / process on the owned buffers; frames is cut to bufferFrames().
  // Outputs are not cleared first: fill them (fillOutputs) to see what the plug-in writes.
  void processReplacing(VstInt32 frames);
  void process(VstInt32 frames);
  void fillOutputs(float value);
  float* output(int channel);  // null for a channel out of range
  float* input(int channel);
  // The pointer arrays handed to the plug-in (numInputs / numOutputs entries).
  float** inputBuffers() { return inputPointers_.data(); }
  float** outputBuffers() { return outputPointers_.data(); }

  // ---- Editor ----
  bool editGetRect(ERect& rect);
  bool editOpen(void* window);
  void editClose();
  void editIdle();

 private:
  bool attach(AEffect* effect);
  bool buffersMatch();
  std::string readText(VstInt32 opcode, VstInt32 index = 0);
  bool noEffect() const;

  VstHost host_;
  PluginLibrary library_;
  AEffect* effect_ = nullptr;
  mutable std::string error_;
  VstInt32 bufferFrames_ = 0;
  std::vector<std::vector<float>> inputs_;
  std::vector<std::vector<float>> outputs_;
  std::vector<float*> inputPointers_;
  std::vector<float*> outputPointers_;
};
