// The effect base classes seen from the host: the record they publish, how each opcode reaches
// the plug-in object, the default answers, the host-callback wrappers and their behaviour
// without a host.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "vst/AudioEffectX.h"

namespace {

// What the fake host saw, and what it answers.
struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  // Kept as the raw pointer, without copying what it points to. A test that reads it later needs
  // the pointee to be alive still, which a string literal passed to canHostDo is.
  void* ptr;
  float opt;
};

// Stands in for a host application. A test sets the answers beforehand and reads the recorded
// requests afterwards; order, when set, also receives a line per request, so that host calls can
// be placed among the plug-in's own.
struct FakeHost {
  std::vector<HostCall> calls;
  // Returned for each request that has no special case in fakeHostCallback, and it stays in force
  // until the test changes it.
  VstIntPtr answer = 0;
  std::string productString;
  VstTimeInfo timeInfo{};
  std::vector<std::string>* order = nullptr;
};
// The callback is a plain function and carries no user data, so it finds the current FakeHost
// through this pointer. AudioEffectTest sets it for the length of one test; calling
// fakeHostCallback while it is null would crash.
FakeHost* host = nullptr;

VstIntPtr VSTCALLBACK fakeHostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                       void* ptr, float opt) {
  // Recorded before the opcode is looked at, so the specially answered requests show up in calls
  // as well.
  host->calls.push_back({opcode, index, value, ptr, opt});
  if (host->order) host->order->push_back("host " + std::to_string(opcode));
  // Without a buffer the request falls through to the general answer below.
  if (opcode == audioMasterGetProductString && ptr) {
    vstCopyString(static_cast<char*>(ptr), host->productString.c_str(), kVstMaxProductStrLen);
    return 1;
  }
  // The interface returns the time info as a pointer packed into the integer result. Handing out
  // the address of the fake's own struct lets a test check by identity that the wrapper passes it
  // on unchanged.
  if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&host->timeInfo);
  return host->answer;
}

// Records each virtual call as one line of text: name and arguments.
class ProbeEffect : public AudioEffectX {
 public:
  // The 16 programs and 4 parameters are relied on by the tests: the record must show them, and
  // program 15 is the last one that effSetProgram may let through.
  ProbeEffect(audioMasterCallback master, bool* destroyed = nullptr)
      : AudioEffectX(master, 16, 4), destroyed(destroyed) {}
  // The flag lies outside the object, so a test can still read it once the effect has been
  // deleted. It may be null, when the test does not care.
  ~ProbeEffect() override {
    if (destroyed) *destroyed = true;
  }

  void open() override { log("open"); }
  void close() override { log("close"); }
  void suspend() override { log("suspend"); }
  void resume() override { log("resume"); }
  void setSampleRate(float rate) override { log("setSampleRate " + num(rate)); }
  void setBlockSize(VstInt32 frames) override { log("setBlockSize " + num(frames)); }
  void process(float**, float**, VstInt32 frames) override { log("process " + num(frames)); }
  void processReplacing(float**, float**, VstInt32 frames) override {
    log("processReplacing " + num(frames));
  }
  void setParameter(VstInt32 index, float value) override {
    log("setParameter " + num(index) + " " + num(value));
  }
  float getParameter(VstInt32 index) override {
    log("getParameter " + num(index));
    // A quarter is exact in binary floating point, so the tests can compare it with EXPECT_EQ.
    return 0.25f;
  }
  void getParameterName(VstInt32 index, char* text) override {
    log("getParameterName " + num(index));
    vstCopyString(text, "Name", kVstMaxParamStrLen);
  }
  void getParameterLabel(VstInt32 index, char* text) override {
    log("getParameterLabel " + num(index));
    vstCopyString(text, "dB", kVstMaxParamStrLen);
  }
  void getParameterDisplay(VstInt32 index, char* text) override {
    log("getParameterDisplay " + num(index));
    vstCopyString(text, "0.5", kVstMaxParamStrLen);
  }
  void setProgram(VstInt32 program) override { log("setProgram " + num(program)); }
  VstInt32 getProgram() override {
    log("getProgram");
    // Differs from the 0 a bare effect answers, so a 7 can only have come through this override.
    return 7;
  }
  void setProgramName(char* name) override { log(std::string("setProgramName ") + name); }
  void getProgramName(char* name) override {
    log("getProgramName");
    vstCopyString(name, "Init", kVstMaxProgNameLen);
  }
  // Hands out the address of the member array instead of a copy, which lets the test recognise the
  // pointer. The size is 12: the eleven characters of "chunk-bytes" and the terminating zero.
  VstInt32 getChunk(void** data, bool isPreset) override {
    log("getChunk " + num(isPreset));
    *data = chunk;
    return sizeof(chunk);
  }
  VstInt32 setChunk(void*, VstInt32 byteSize, bool isPreset) override {
    log("setChunk " + num(byteSize) + " " + num(isPreset));
    // Echoes the size, so the dispatcher's answer shows which byte count arrived: 40 in gives 40
    // out.
    return byteSize;
  }
  VstInt32 processEvents(VstEvents* events) override {
    log("processEvents " + num(events->numEvents));
    return 1;
  }
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override {
    log("getProgramNameIndexed " + num(category) + " " + num(index));
    vstCopyString(text, "Indexed", kVstMaxProgNameLen);
    return true;
  }
  bool copyProgram(VstInt32 destination) override {
    log("copyProgram " + num(destination));
    return true;
  }
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override {
    log("getOutputProperties " + num(index));
    properties->flags = kVstPinIsActive;
    return true;
  }
  VstPlugCategory getPlugCategory() override {
    log("getPlugCategory");
    return kPlugCategGenerator;
  }
  bool getEffectName(char* name) override {
    log("getEffectName");
    vstCopyString(name, "Probe", kVstMaxEffectNameLen);
    return true;
  }
  bool getVendorString(char* text) override {
    log("getVendorString");
    vstCopyString(text, "Vendor", kVstMaxVendorStrLen);
    return true;
  }
  bool getProductString(char* text) override {
    log("getProductString");
    vstCopyString(text, "Product", kVstMaxProductStrLen);
    return true;
  }
  VstInt32 getVendorVersion() override {
    log("getVendorVersion");
    return 1234;
  }
  VstIntPtr vendorSpecific(VstInt32 a, VstIntPtr b, void*, float opt) override {
    log("vendorSpecific " + num(a) + " " + num(b) + " " + num(opt));
    return 5;
  }
  VstInt32 canDo(char* text) override {
    log(std::string("canDo ") + text);
    // A negative answer, to show that the dispatcher passes the sign through and does not reduce
    // the result to yes or no.
    return -1;
  }
  bool keysRequired() override {
    log("keysRequired");
    return true;
  }
  VstInt32 fxIdle() override {
    log("fxIdle");
    return 1;
  }

  std::vector<std::string> calls;
  // Optional second log, owned by the test. Pointing it and FakeHost::order at the same vector
  // gives one sequence across both sides, and its lines outlive the effect.
  std::vector<std::string>* order = nullptr;
  char chunk[12] = "chunk-bytes";

 private:
  // A stream prints numbers in their shortest usual form, which the expected strings depend on:
  // 48000.0f becomes "48000", 0.5f becomes "0.5" and true becomes "1". std::to_string would write
  // "48000.000000".
  template <typename T>
  static std::string num(T value) {
    std::ostringstream text;
    text << value;
    return text.str();
  }
  void log(std::string line) {
    // The shared log must take its copy first, because the next statement moves the line away.
    if (order) order->push_back(line);
    calls.push_back(std::move(line));
  }
  bool* destroyed;
};

// Writes its calls to a log owned by the test, since the effect deletes the editor and a log
// inside it would be gone by then. Unlike in ProbeEffect, both pointers must be valid. onKeyUp is
// left alone so that the base class answer can be tested too.
class ProbeEditor : public AEffEditor {
 public:
  ProbeEditor(AudioEffect* effect, std::vector<std::string>* log, bool* destroyed)
      : AEffEditor(effect), log(log), destroyed(destroyed) {}
  ~ProbeEditor() override { *destroyed = true; }
  bool getRect(ERect** rect) override {
    log->push_back("getRect");
    *rect = &size;
    return true;
  }
  bool open(void* window) override {
    // The handle is only printed, as a decimal number, and never used as a window; a test can
    // therefore pass a made-up value.
    log->push_back("open " + std::to_string(reinterpret_cast<uintptr_t>(window)));
    return true;
  }
  void close() override { log->push_back("close"); }
  void idle() override { log->push_back("idle"); }
  bool onKeyDown(VstKeyCode& key) override {
    log->push_back("keyDown " + std::to_string(key.character) + " " + std::to_string(key.virt) +
                   " " + std::to_string(key.modifier));
    return true;
  }
  bool setKnobMode(VstInt32 mode) override {
    log->push_back("knobMode " + std::to_string(mode));
    return true;
  }
  // Height and width differ, so a swap would be noticed: the test expects 300 as bottom and 400 as
  // right.
  ERect size{0, 0, 300, 400};

 private:
  std::vector<std::string>* log;
  bool* destroyed;
};

// An editor that detaches itself from its effect when it goes, as toolkit editors may.
class SelfDetachingEditor : public AEffEditor {
 public:
  SelfDetachingEditor(AudioEffect* effect, int* deletions)
      : AEffEditor(effect), deletions(deletions) {}
  ~SelfDetachingEditor() override {
    ++*deletions;
    // Calls back into the effect while the effect is in the middle of deleting this editor. Were
    // the effect still holding the pointer at that moment, this call would delete the same object
    // a second time.
    getEffect()->setEditor(nullptr);
  }
  bool getRect(ERect** rect) override {
    *rect = nullptr;
    return false;
  }
  bool open(void*) override { return true; }
  void close() override {}
  void idle() override {}

 private:
  int* deletions;
};

// Goes through the function pointer in the published record, as a host does, and not through the
// C++ object. The static entry point and its argument checks are thus part of what each test
// covers.
VstIntPtr dispatch(AudioEffect& effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr, float opt = 0.0f) {
  AEffect* record = effect.getAeffect();
  return record->dispatcher(record, opcode, index, value, ptr, opt);
}

// Connects fakeHostCallback to a FakeHost for one test. GoogleTest builds a new fixture object per
// test, so calls starts empty and answer starts at 0 each time.
class AudioEffectTest : public ::testing::Test {
 protected:
  void SetUp() override { host = &fakeHost; }
  void TearDown() override { host = nullptr; }
  FakeHost fakeHost;
};

TEST_F(AudioEffectTest, RecordStartsWithTheInterfaceDefaultsAndSettersChangeIt) {
  ProbeEffect effect(fakeHostCallback);
  AEffect* record = effect.getAeffect();
  EXPECT_EQ(record->magic, vstFourCharCode('V', 's', 't', 'P'));
  // Spells out the byte order of vstFourCharCode: the first character is the highest byte, so 'V'
  // 0x56, 's' 0x73, 't' 0x74 and 'P' 0x50 give 0x56737450.
  EXPECT_EQ(record->magic, 0x56737450);
  EXPECT_EQ(record->object, static_cast<AudioEffect*>(&effect));
  EXPECT_EQ(record->numPrograms, 16);
  EXPECT_EQ(record->numParams, 4);
  EXPECT_EQ(record->numInputs, 1);
  EXPECT_EQ(record->numOutputs, 2);
  EXPECT_EQ(record->uniqueID, vstFourCharCode('N', 'o', 'E', 'f'));
  EXPECT_EQ(record->version, 1);
  EXPECT_EQ(record->flags, 0);
  EXPECT_NE(record->dispatcher, nullptr);
  EXPECT_NE(record->process, nullptr);
  EXPECT_NE(record->processReplacing, nullptr);
  EXPECT_NE(record->setParameter, nullptr);
  EXPECT_NE(record->getParameter, nullptr);

  // The record pointer was fetched before these calls and is read again after them, so the setters
  // have to change the record the host already holds, not a new one.
  effect.setUniqueID(vstFourCharCode('Q', 'R', 'T', 'P'));
  effect.setNumInputs(0);
  effect.setNumOutputs(6);
  effect.programsAreChunks(true);
  effect.canProcessReplacing(true);
  effect.isSynth(true);
  effect.hasEditor(true);
  EXPECT_EQ(record->uniqueID, 0x51525450);
  EXPECT_EQ(record->numInputs, 0);
  EXPECT_EQ(record->numOutputs, 6);
  EXPECT_EQ(record->flags,
            effFlagsProgramChunks | effFlagsCanReplacing | effFlagsIsSynth | effFlagsHasEditor);
  // Clearing a flag must take out its own bit alone; the chunk and synth bits set earlier have to
  // survive.
  effect.hasEditor(false);
  effect.canProcessReplacing(false);
  EXPECT_EQ(record->flags, effFlagsProgramChunks | effFlagsIsSynth);
}

// Every opcode the plug-in overrides reaches its virtual call with the right arguments, and the
// call's result comes back as the opcode's answer.
TEST_F(AudioEffectTest, OpcodesReachTheirVirtualCalls) {
  ProbeEffect effect(fakeHostCallback);
  char text[256];
  char name[] = "Lead";
  VstPinProperties pin{};
  void* chunkData = nullptr;
  // A note-on for key 60 at velocity 100. The status byte is written as a character literal
  // because brace initialisation refuses to narrow the integer 0x90 into a signed char.
  VstMidiEvent note{
      kVstMidiType, sizeof(VstMidiEvent), 3, 0, 0, 0, {'\x90', 60, 100, 0}, 0, 0, 0, 0};
  VstEvents events{1, 0, {reinterpret_cast<VstEvent*>(&note), nullptr}};
  char canDoText[] = "receiveVstEvents";

  // One request and what it must cause: call is the exact line ProbeEffect logs, and also labels a
  // failure; answer is the dispatcher's return value.
  struct Case {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    void* ptr;
    float opt;
    const char* call;
    VstIntPtr answer;
    const char* text;  // what the call wrote, or null
  };
  // The rows also fix which argument feeds which parameter. For effGetProgramNameIndexed the value
  // is the category and the index the program, so index 9 with value -1 logs "-1 9". For
  // effMainsChanged the value chooses between resume and suspend, and for the chunk opcodes a
  // non-zero index means a single preset.
  const Case cases[] = {
      {effOpen, 0, 0, nullptr, 0, "open", 0, nullptr},
      {effSetProgram, 0, 5, nullptr, 0, "setProgram 5", 0, nullptr},
      {effGetProgram, 0, 0, nullptr, 0, "getProgram", 7, nullptr},
      {effSetProgramName, 0, 0, name, 0, "setProgramName Lead", 0, nullptr},
      {effGetProgramName, 0, 0, text, 0, "getProgramName", 0, "Init"},
      {effGetParamLabel, 2, 0, text, 0, "getParameterLabel 2", 0, "dB"},
      {effGetParamDisplay, 3, 0, text, 0, "getParameterDisplay 3", 0, "0.5"},
      {effGetParamName, 1, 0, text, 0, "getParameterName 1", 0, "Name"},
      {effSetSampleRate, 0, 0, nullptr, 48000.0f, "setSampleRate 48000", 0, nullptr},
      {effSetBlockSize, 0, 256, nullptr, 0, "setBlockSize 256", 0, nullptr},
      {effMainsChanged, 0, 1, nullptr, 0, "resume", 0, nullptr},
      {effMainsChanged, 0, 0, nullptr, 0, "suspend", 0, nullptr},
      {effGetChunk, 1, 0, &chunkData, 0, "getChunk 1", 12, nullptr},
      {effGetChunk, 0, 0, &chunkData, 0, "getChunk 0", 12, nullptr},
      {effSetChunk, 1, 40, text, 0, "setChunk 40 1", 40, nullptr},
      {effSetChunk, 0, 41, text, 0, "setChunk 41 0", 41, nullptr},
      {effProcessEvents, 0, 0, &events, 0, "processEvents 1", 1, nullptr},
      {effGetProgramNameIndexed, 9, -1, text, 0, "getProgramNameIndexed -1 9", 1, "Indexed"},
      {effCopyProgram, 4, 0, nullptr, 0, "copyProgram 4", 1, nullptr},
      {effGetOutputProperties, 1, 0, &pin, 0, "getOutputProperties 1", 1, nullptr},
      {effGetPlugCategory, 0, 0, nullptr, 0, "getPlugCategory", kPlugCategGenerator, nullptr},
      {effGetEffectName, 0, 0, text, 0, "getEffectName", 1, "Probe"},
      {effGetVendorString, 0, 0, text, 0, "getVendorString", 1, "Vendor"},
      {effGetProductString, 0, 0, text, 0, "getProductString", 1, "Product"},
      {effGetVendorVersion, 0, 0, nullptr, 0, "getVendorVersion", 1234, nullptr},
      {effVendorSpecific, 11, 22, nullptr, 1.5f, "vendorSpecific 11 22 1.5", 5, nullptr},
      {effCanDo, 0, 0, canDoText, 0, "canDo receiveVstEvents", -1, nullptr},
      {effKeysRequired, 0, 0, nullptr, 0, "keysRequired", 0, nullptr},  // inverse answer
      {effIdle, 0, 0, nullptr, 0, "fxIdle", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Starting from an empty log makes the size check below mean exactly one virtual call per
    // request, with no leftovers from the row before.
    effect.calls.clear();
    // Wiped so that text written by an earlier row cannot satisfy this one.
    memset(text, 0, sizeof(text));
    EXPECT_EQ(dispatch(effect, c.opcode, c.index, c.value, c.ptr, c.opt), c.answer);
    // An assertion, since the next line reads the first element and must not run on an empty log.
    ASSERT_EQ(effect.calls.size(), 1u);
    EXPECT_EQ(effect.calls[0], c.call);
    if (c.text) {
      EXPECT_STREQ(text, c.text);
    }
  }
  // The same address as the member array: the chunk travels to the host by pointer, without a copy
  // in between.
  EXPECT_EQ(chunkData, effect.chunk);
  EXPECT_EQ(pin.flags, kVstPinIsActive);

  AEffect* record = effect.getAeffect();
  effect.calls.clear();
  // Null channel pointers are enough here, because the probe logs the frame count and never
  // touches the samples.
  float* buffers[2] = {nullptr, nullptr};
  record->processReplacing(record, buffers, buffers, 64);
  record->process(record, buffers, buffers, 32);
  record->setParameter(record, 2, 0.5f);
  EXPECT_EQ(record->getParameter(record, 3), 0.25f);
  EXPECT_EQ(effect.calls, (std::vector<std::string>{"processReplacing 64", "process 32",
                                                    "setParameter 2 0.5", "getParameter 3"}));
}

// Requests the plug-in cannot serve never reach it: null text buffers, program numbers out of
// range, chunks without data or size.
TEST_F(AudioEffectTest, MalformedRequestsAreRefusedAtTheBoundary) {
  ProbeEffect effect(fakeHostCallback);
  // A valid pointer, so that in the effSetChunk rows using it the size of 0 or -4 is the sole
  // reason for the refusal.
  char data[4] = {};
  const struct {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    void* ptr;
  } cases[] = {
      {effGetParamName, 0, 0, nullptr},
      {effGetParamLabel, 0, 0, nullptr},
      {effGetParamDisplay, 0, 0, nullptr},
      {effGetProgramName, 0, 0, nullptr},
      {effSetProgramName, 0, 0, nullptr},
      {effGetEffectName, 0, 0, nullptr},
      {effGetVendorString, 0, 0, nullptr},
      {effGetProductString, 0, 0, nullptr},
      {effCanDo, 0, 0, nullptr},
      {effGetProgramNameIndexed, 0, 0, nullptr},
      {effGetOutputProperties, 0, 0, nullptr},
      {effProcessEvents, 0, 0, nullptr},
      {effGetChunk, 0, 0, nullptr},
      {effSetChunk, 0, 4, nullptr},
      {effSetChunk, 0, 0, data},
      {effSetChunk, 0, -4, data},
      {effSetProgram, 0, 16, nullptr},
      {effSetProgram, 0, -1, nullptr},
  };
  // Every row must answer 0, but an override could return 0 as well; the empty log checked after
  // the loop is what shows that none was reached.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opcode);
    EXPECT_EQ(dispatch(effect, c.opcode, c.index, c.value, c.ptr), 0);
  }
  EXPECT_TRUE(effect.calls.empty());
  // The accepted edge of the range: with 16 programs, 15 passes while 16 and -1 were refused
  // above.
  dispatch(effect, effSetProgram, 0, 15);
  EXPECT_EQ(effect.calls, std::vector<std::string>{"setProgram 15"});
}

// A plug-in that overrides nothing gives the customary answers.
TEST_F(AudioEffectTest, BareEffectGivesTheDefaultAnswers) {
  AudioEffectX effect(fakeHostCallback, 3, 2);
  char text[kVstMaxProductStrLen] = "untouched";
  char canDoText[] = "receiveVstEvents";
  // Starts non-null, so finding it null at the end proves that the dispatcher wrote to it.
  void* chunkData = text;
  VstPinProperties pin{};
  const struct {
    VstInt32 opcode;
    VstIntPtr value;
    void* ptr;
    VstIntPtr answer;
  } cases[] = {
      {effGetVstVersion, 0, nullptr, 2400},
      {effCanDo, 0, canDoText, 0},
      {effGetChunk, 0, &chunkData, 0},
      {effSetChunk, 4, text, 0},
      {effGetProgram, 0, nullptr, 0},
      {effGetEffectName, 0, text, 0},
      {effGetVendorString, 0, text, 0},
      {effGetProductString, 0, text, 0},
      {effGetVendorVersion, 0, nullptr, 0},
      {effGetPlugCategory, 0, nullptr, kPlugCategUnknown},
      {effCanBeAutomated, 0, nullptr, 1},
      {effKeysRequired, 0, nullptr, 1},
      {effIdle, 0, nullptr, 0},
      {effGetOutputProperties, 0, &pin, 0},
      {effGetProgramNameIndexed, 0, text, 0},
      {effCopyProgram, 0, nullptr, 0},
      {effVendorSpecific, 0, nullptr, 0},
      {effGetTailSize, 0, nullptr, 0},
      {effIdentify, 0, nullptr, vstFourCharCode('N', 'v', 'E', 'f')},
      {effEditOpen, 0, nullptr, 0},
      {effEditGetRect, 0, &chunkData, 0},
      {effSetTotalSampleToProcess, 333, nullptr, 333},
      {9999, 0, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opcode);
    EXPECT_EQ(dispatch(effect, c.opcode, 0, c.value, c.ptr), c.answer);
  }
  EXPECT_EQ(chunkData, nullptr);  // the rect / chunk pointer is cleared, not left dangling

  effect.isSynth(true);
  EXPECT_EQ(dispatch(effect, effGetPlugCategory), kPlugCategSynth);
  // Program 2 is the last of this effect's three and differs from the 0 it started with, so the
  // base class must have stored it.
  dispatch(effect, effSetProgram, 0, 2);
  EXPECT_EQ(dispatch(effect, effGetProgram), 2);
  // The rate travels in the float argument and the block size in the integer value. The combined
  // opcode further down uses both in a single call, with new numbers so that stale ones would
  // show.
  dispatch(effect, effSetSampleRate, 0, 0, nullptr, 96000.0f);
  dispatch(effect, effSetBlockSize, 0, 64);
  EXPECT_EQ(effect.getSampleRate(), 96000.0f);
  EXPECT_EQ(effect.getBlockSize(), 64);
  dispatch(effect, effSetBlockSizeAndSampleRate, 0, 128, nullptr, 22050.0f);
  EXPECT_EQ(effect.getSampleRate(), 22050.0f);
  EXPECT_EQ(effect.getBlockSize(), 128);
}

TEST_F(AudioEffectTest, CloseRunsTheVirtualCloseThenDeletesTheObject) {
  bool destroyed = false;
  std::vector<std::string> order;
  // Allocated with new and never deleted here, because effClose does that. An effect on the stack
  // would be destroyed a second time at the end of its scope.
  auto* effect = new ProbeEffect(fakeHostCallback, &destroyed);
  // The effect's own calls vector dies with it, so the order is logged to a vector that stays
  // readable.
  effect->order = &order;
  AEffect* record = effect->getAeffect();
  // Neither effect nor record may be used after this line, which is why the checks below look only
  // at the test's own variables.
  EXPECT_EQ(record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f), 1);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(order, std::vector<std::string>{"close"});
}

TEST_F(AudioEffectTest, TrampolinesIgnoreARecordWithoutObject) {
  AEffect orphan{};
  ProbeEffect effect(fakeHostCallback);
  // Copying a live record supplies the real function pointers; only the object is then taken away,
  // so the calls do enter the trampolines and find nothing to forward to.
  orphan = *effect.getAeffect();
  orphan.object = nullptr;
  EXPECT_EQ(orphan.dispatcher(&orphan, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(orphan.dispatcher(nullptr, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(orphan.getParameter(&orphan, 0), 0.0f);
  // These return nothing, so the check is that they come back without touching the null object or
  // buffers, and that the intact effect logs no call.
  orphan.setParameter(&orphan, 0, 1.0f);
  orphan.processReplacing(&orphan, nullptr, nullptr, 16);
  orphan.process(nullptr, nullptr, nullptr, 16);
  EXPECT_TRUE(effect.calls.empty());
}

TEST_F(AudioEffectTest, EditorOpcodesGoToTheEditorWhichTheEffectOwns) {
  bool editorDestroyed = false;
  std::vector<std::string> log;
  {
    // The inner scope ends the effect's life before the last check, which shows that its
    // destructor deletes the editor it was given.
    ProbeEffect effect(fakeHostCallback);
    effect.setEditor(new ProbeEditor(&effect, &log, &editorDestroyed));
    EXPECT_TRUE(effect.getAeffect()->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->bottom, 300);
    EXPECT_EQ(rect->right, 400);
    // 0x1234 is 4660 in decimal, the number the editor's log shows.
    EXPECT_EQ(dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{0x1234})), 1);
    dispatch(effect, effEditIdle);
    // The key arrives spread over three arguments: the character in index ('a' is 97), the virtual
    // key in value and the modifier in the float, logged together as "keyDown 97 9 2".
    EXPECT_EQ(dispatch(effect, effEditKeyDown, 'a', 9, nullptr, 2.0f), 1);
    EXPECT_EQ(dispatch(effect, effEditKeyUp, 'a', 9), 0);  // editor keeps the default
    EXPECT_EQ(dispatch(effect, effSetEditKnobMode, 0, 2), 1);
    dispatch(effect, effEditClose);
    EXPECT_EQ(log, (std::vector<std::string>{"getRect", "open 4660", "idle", "keyDown 97 9 2",
                                             "knobMode 2", "close"}));
    EXPECT_FALSE(editorDestroyed);
  }
  EXPECT_TRUE(editorDestroyed);

  ProbeEffect effect(fakeHostCallback);
  bool secondDestroyed = false;
  effect.setEditor(new ProbeEditor(&effect, &log, &secondDestroyed));
  // Replacing the editor with null deletes the old one at once and clears the editor flag, without
  // waiting for the effect to go.
  effect.setEditor(nullptr);
  EXPECT_TRUE(secondDestroyed);
  EXPECT_FALSE(effect.getAeffect()->flags & effFlagsHasEditor);
}

// Covers both ways an effect lets go of its editor: its own destructor, then an explicit
// setEditor(nullptr). Each may add one to the count, although the editor's destructor calls
// setEditor again on the way; a double deletion would push the count past 1 and 2 or crash.
TEST_F(AudioEffectTest, AnEditorThatDetachesItselfIsDeletedOnce) {
  int deletions = 0;
  {
    ProbeEffect effect(fakeHostCallback);
    effect.setEditor(new SelfDetachingEditor(&effect, &deletions));
  }
  EXPECT_EQ(deletions, 1);
  ProbeEffect effect(fakeHostCallback);
  effect.setEditor(new SelfDetachingEditor(&effect, &deletions));
  effect.setEditor(nullptr);
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(effect.getEditor(), nullptr);
}

// Each host request goes out with its opcode and arguments, and the host's answer is read the
// way the interface defines it.
TEST_F(AudioEffectTest, HostRequestsCarryTheirOpcodesAndReadTheAnswers) {
  ProbeEffect effect(fakeHostCallback);

  fakeHost.answer = 1;
  EXPECT_TRUE(effect.needIdle());
  EXPECT_TRUE(effect.wantEvents(1));
  EXPECT_TRUE(effect.updateDisplay());
  EXPECT_TRUE(effect.beginEdit(12));
  EXPECT_TRUE(effect.endEdit(12));
  EXPECT_TRUE(effect.sizeWindow(640, 480));
  // canHostDo hands back the host's number as it is. The three answers tried here, 1, 0 and -1,
  // must stay distinct.
  EXPECT_EQ(effect.canHostDo("supplyIdle"), 1);
  EXPECT_FALSE(effect.isOutputConnected(3));  // answer 1 = not connected
  fakeHost.answer = 0;
  EXPECT_TRUE(effect.isOutputConnected(4));
  EXPECT_FALSE(effect.needIdle());
  EXPECT_EQ(effect.canHostDo("sizeWindow"), 0);
  fakeHost.answer = -1;
  EXPECT_EQ(effect.canHostDo("offline"), -1);
  fakeHost.answer = 2400;
  EXPECT_EQ(effect.hostVersion(), 2400);
  // The static form needs only the callback and no effect object, yet sends the same request.
  EXPECT_EQ(AudioEffect::hostVersion(fakeHostCallback), 2400);
  fakeHost.answer = 0;
  EXPECT_EQ(effect.hostVersion(), 0);
  EXPECT_EQ(effect.getMasterVersion(), 1);  // an old host answering 0 counts as version 1
  EXPECT_EQ(AudioEffect::hostVersion(fakeHostCallback), 0);

  // Lists the requests in the order the calls above make them, so adding or moving one there means
  // changing the same place here. The five version rows at the end come from three member calls
  // and two static ones. In the pin rows the value 1 marks an output.
  const struct {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
  } expected[] = {
      {audioMasterNeedIdle, 0, 0},      {audioMasterWantMidi, 0, 1},
      {audioMasterUpdateDisplay, 0, 0}, {audioMasterBeginEdit, 12, 0},
      {audioMasterEndEdit, 12, 0},      {audioMasterSizeWindow, 640, 480},
      {audioMasterCanDo, 0, 0},         {audioMasterPinConnected, 3, 1},
      {audioMasterPinConnected, 4, 1},  {audioMasterNeedIdle, 0, 0},
      {audioMasterCanDo, 0, 0},         {audioMasterCanDo, 0, 0},
      {audioMasterVersion, 0, 0},       {audioMasterVersion, 0, 0},
      {audioMasterVersion, 0, 0},       {audioMasterVersion, 0, 0},
      {audioMasterVersion, 0, 0},
  };
  // Has to stop the test on a mismatch, as the loop indexes both lists by the same counter.
  ASSERT_EQ(fakeHost.calls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fakeHost.calls[i].opcode, expected[i].opcode);
    EXPECT_EQ(fakeHost.calls[i].index, expected[i].index);
    EXPECT_EQ(fakeHost.calls[i].value, expected[i].value);
  }
  // Entry 6 is the first canHostDo call, counting from zero.
  EXPECT_STREQ(static_cast<const char*>(fakeHost.calls[6].ptr), "supplyIdle");

  fakeHost.productString = std::string(100, 'x');  // longer than the interface allows
  char product[kVstMaxProductStrLen];
  EXPECT_TRUE(effect.getHostProductString(product));
  // One character less than the capacity, because the last place holds the terminating zero. In
  // this test the cut is made by fakeHostCallback, which fills the caller's buffer up to that
  // limit.
  EXPECT_EQ(std::string(product), std::string(kVstMaxProductStrLen - 1, 'x'));

  // Drops the earlier requests so that the count of 1 below belongs to getTimeInfo alone.
  fakeHost.calls.clear();
  fakeHost.timeInfo.tempo = 133.0;
  VstTimeInfo* time = effect.getTimeInfo(kVstTempoValid | kVstTransportPlaying);
  ASSERT_EQ(time, &fakeHost.timeInfo);
  EXPECT_EQ(time->tempo, 133.0);
  ASSERT_EQ(fakeHost.calls.size(), 1u);
  EXPECT_EQ(fakeHost.calls[0].opcode, audioMasterGetTime);
  // The filter of wanted fields goes out in the value argument, with both bits intact.
  EXPECT_EQ(fakeHost.calls[0].value, kVstTempoValid | kVstTransportPlaying);
}

TEST_F(AudioEffectTest, AutomatedSetRunsOwnSetParameterBeforeTellingTheHost) {
  ProbeEffect effect(fakeHostCallback);
  std::vector<std::string> order;
  // Effect and host write to the same vector, which makes the sequence between them visible; two
  // separate logs could not show which came first.
  effect.order = &order;
  fakeHost.order = &order;
  effect.setParameterAutomated(3, 0.75f);
  EXPECT_EQ(order, (std::vector<std::string>{"setParameter 3 0.75",
                                             "host " + std::to_string(audioMasterAutomate)}));
  ASSERT_EQ(fakeHost.calls.size(), 1u);
  EXPECT_EQ(fakeHost.calls[0].index, 3);
  EXPECT_EQ(fakeHost.calls[0].opt, 0.75f);
}

// Needs no fixture: with a null callback fakeHostCallback is never entered, so the null host
// pointer does no harm.
TEST(AudioEffectWithoutHost, EveryRequestIsSafeAndAnswersNo) {
  ProbeEffect effect(nullptr);
  char text[kVstMaxProductStrLen] = "stale";
  EXPECT_EQ(AudioEffect::hostVersion(nullptr), 0);
  EXPECT_EQ(effect.hostVersion(), 0);
  EXPECT_EQ(effect.getMasterVersion(), 1);
  EXPECT_FALSE(effect.getHostProductString(text));
  // A failed request empties the buffer, so a caller that ignores the result does not go on to
  // show the old text.
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(effect.getHostProductString(nullptr));
  EXPECT_FALSE(effect.getHostVendorString(text));
  EXPECT_EQ(effect.canHostDo("supplyIdle"), 0);
  EXPECT_EQ(effect.canHostDo(nullptr), 0);
  EXPECT_FALSE(effect.needIdle());
  EXPECT_FALSE(effect.wantEvents());
  EXPECT_EQ(effect.getTimeInfo(kVstTempoValid), nullptr);
  // The exception among the refusals: an output counts as connected unless a host says otherwise,
  // which matches how an answer of 0 is read.
  EXPECT_TRUE(effect.isOutputConnected(0));
  EXPECT_FALSE(effect.updateDisplay());
  EXPECT_FALSE(effect.beginEdit(0));
  EXPECT_FALSE(effect.endEdit(0));
  EXPECT_FALSE(effect.sizeWindow(10, 10));
  effect.masterIdle();
  // The plug-in's own parameter still changes; only the message to the host is dropped.
  effect.setParameterAutomated(1, 0.5f);
  EXPECT_EQ(effect.calls, std::vector<std::string>{"setParameter 1 0.5"});
}

TEST(VstCopyString, CutsToCapacityAndToleratesNull) {
  // Filled to the end beforehand, so a missing terminator or a skipped write would show in the
  // comparisons.
  char buffer[8] = "xxxxxxx";
  vstCopyString(buffer, "Orbex Synth", sizeof(buffer));
  // Eight bytes hold seven characters and the zero, so "Orbex Synth" ends after the "S".
  EXPECT_STREQ(buffer, "Orbex S");
  vstCopyString(buffer, nullptr, sizeof(buffer));
  EXPECT_STREQ(buffer, "");
  // A capacity of 1 has room for the terminator alone, so nothing of "ab" is copied.
  vstCopyString(buffer, "ab", 1);
  EXPECT_STREQ(buffer, "");
  // With no destination there is nothing to compare; the check is that the call returns.
  vstCopyString(nullptr, "ab", 4);
}

}  // namespace
