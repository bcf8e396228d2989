// The core of the VST 2.4 binary interface: the effect record a plug-in hands to its host, the
// function types that cross the boundary, the dispatcher and host-callback opcodes, the effect
// flags and the plug-in categories. Written from the published binary layout; pointer-sized
// fields follow the machine (intptr_t), every other word is 32-bit. Records are plain data and
// must keep their exact layout: hosts and plug-ins built elsewhere read them by offset.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstInt64 = int64_t;
using VstIntPtr = intptr_t;

// A four-character code with the first character in the most significant byte ('VstP').
constexpr VstInt32 vstFourCharCode(char a, char b, char c, char d) {
  return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                               static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr VstInt32 kEffectMagic = vstFourCharCode('V', 's', 't', 'P');
// The interface version this layer implements (answer of effGetVstVersion, audioMasterVersion).
constexpr VstInt32 kVstVersion = 2400;

struct AEffect;

// Host callback: (effect, opcode, index, value, ptr, opt) -> answer. The effect is null while
// the entry function asks for the host version before the effect exists.
using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode,
                                                    VstInt32 index, VstIntPtr value, void* ptr,
                                                    float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode,
                                                      VstInt32 index, VstIntPtr value, void* ptr,
                                                      float opt);
// inputs/outputs: arrays of numInputs/numOutputs channel buffers of sampleFrames floats.
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs,
                                                    double** outputs, VstInt32 sampleFrames);
// Parameter values are normalized 0..1.
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index,
                                                   float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

// The plug-in's entry function (exported as VSTPluginMain, and as main for old hosts).
using VstPluginMainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback host);

struct AEffect {
  VstInt32 magic;  // kEffectMagic
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;  // accumulating (adds into outputs); deprecated but still called
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  VstInt32 flags;  // VstAEffectFlags
  VstIntPtr resvd1;
  VstIntPtr resvd2;
  VstInt32 initialDelay;                // samples
  VstInt32 realQualities;               // deprecated
  VstInt32 offQualities;                // deprecated
  float ioRatio;                        // deprecated
  void* object;                         // the plug-in's own object (AudioEffect*)
  void* user;                           // free for the host
  VstInt32 uniqueID;                    // four-character code
  VstInt32 version;                     // plug-in version
  AEffectProcessProc processReplacing;  // replaces the outputs
  AEffectProcessDoubleProc processDoubleReplacing;
  char future[56];
};

enum VstAEffectFlags : VstInt32 {
  effFlagsHasEditor = 1 << 0,
  effFlagsHasClip = 1 << 1,  // deprecated
  effFlagsHasVu = 1 << 2,    // deprecated
  effFlagsCanMono = 1 << 3,  // deprecated
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsExtIsAsync = 1 << 10,    // deprecated
  effFlagsExtHasBuffer = 1 << 11,  // deprecated
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Host -> plug-in opcodes (dispatcher). The comment names index / value / ptr / opt where used.
enum AEffectOpcodes : VstInt32 {
  effOpen = 0,
  effClose,            // the plug-in object deletes itself
  effSetProgram,       // value: program
  effGetProgram,       // -> program
  effSetProgramName,   // ptr: char[kVstMaxProgNameLen]
  effGetProgramName,   // ptr: char[kVstMaxProgNameLen]
  effGetParamLabel,    // index, ptr: char[kVstMaxParamStrLen]
  effGetParamDisplay,  // index, ptr: char[kVstMaxParamStrLen]
  effGetParamName,     // index, ptr: char[kVstMaxParamStrLen]
  effGetVu,            // deprecated
  effSetSampleRate,    // opt: rate in Hz
  effSetBlockSize,     // value: frames
  effMainsChanged,     // value: 0 = suspend, 1 = resume
  effEditGetRect,      // ptr: ERect**
  effEditOpen,         // ptr: parent window
  effEditClose,
  effEditDraw,   // deprecated
  effEditMouse,  // deprecated
  effEditKey,    // deprecated
  effEditIdle,
  effEditTop,                  // deprecated
  effEditSleep,                // deprecated
  effIdentify,                 // deprecated; -> 'NvEf'
  effGetChunk,                 // index: 1 = program, 0 = bank; ptr: void** -> size in bytes
  effSetChunk,                 // index: 1 = program, 0 = bank; value: size; ptr: data
  effProcessEvents,            // ptr: VstEvents*
  effCanBeAutomated,           // index
  effString2Parameter,         // index, ptr: text
  effGetNumProgramCategories,  // deprecated
  effGetProgramNameIndexed,    // index: program, value: category, ptr: char[kVstMaxProgNameLen]
  effCopyProgram,              // deprecated; index: destination
  effConnectInput,             // deprecated
  effConnectOutput,            // deprecated
  effGetInputProperties,       // index, ptr: VstPinProperties*
  effGetOutputProperties,      // index, ptr: VstPinProperties*
  effGetPlugCategory,          // -> VstPlugCategory
  effGetCurrentPosition,       // deprecated
  effGetDestinationBuffer,     // deprecated
  effOfflineNotify,
  effOfflinePrepare,
  effOfflineRun,
  effProcessVarIo,
  effSetSpeakerArrangement,
  effSetBlockSizeAndSampleRate,  // deprecated; value: frames, opt: rate
  effSetBypass,                  // value: on
  effGetEffectName,              // ptr: char[kVstMaxEffectNameLen]
  effGetErrorText,               // deprecated
  effGetVendorString,            // ptr: char[kVstMaxVendorStrLen]
  effGetProductString,           // ptr: char[kVstMaxProductStrLen]
  effGetVendorVersion,
  effVendorSpecific,  // index, value, ptr, opt: vendor defined
  effCanDo,           // ptr: text -> 1 yes, -1 no, 0 don't know
  effGetTailSize,
  effIdle,             // deprecated; the plug-in's idle (fxIdle)
  effGetIcon,          // deprecated
  effSetViewPosition,  // deprecated
  effGetParameterProperties,
  effKeysRequired,  // deprecated; -> 0 the editor wants keys, 1 it does not
  effGetVstVersion,
  effEditKeyDown,      // index: character, value: virtual key, opt: modifiers
  effEditKeyUp,        // as effEditKeyDown
  effSetEditKnobMode,  // value: mode
  effGetMidiProgramName,
  effGetCurrentMidiProgram,
  effGetMidiProgramCategory,
  effHasMidiProgramsChanged,
  effGetMidiKeyName,
  effBeginSetProgram,
  effEndSetProgram,
  effGetSpeakerArrangement,
  effShellGetNextPlugin,
  effStartProcess,
  effStopProcess,
  effSetTotalSampleToProcess,
  effSetPanLaw,
  effBeginLoadBank,
  effBeginLoadProgram,
  effSetProcessPrecision,
  effGetNumMidiInputChannels,
  effGetNumMidiOutputChannels,
};

// Plug-in -> host opcodes (host callback).
enum AudioMasterOpcodes : VstInt32 {
  audioMasterAutomate = 0,  // index: parameter, opt: normalized value
  audioMasterVersion,       // -> host's interface version, 0 for a host that is not VST 2
  audioMasterCurrentId,
  audioMasterIdle,
  audioMasterPinConnected,   // deprecated; index: pin, value: 1 output / 0 input -> 0 = connected
  audioMasterWantMidi = 6,   // deprecated; value: filter (1)
  audioMasterGetTime,        // value: VstTimeInfoFlags wanted -> VstTimeInfo* or 0
  audioMasterProcessEvents,  // ptr: VstEvents*
  audioMasterSetTime,        // deprecated
  audioMasterTempoAt,        // deprecated
  audioMasterGetNumAutomatableParameters,  // deprecated
  audioMasterGetParameterQuantization,     // deprecated
  audioMasterIOChanged,
  audioMasterNeedIdle,    // deprecated
  audioMasterSizeWindow,  // index: width, value: height (pixels)
  audioMasterGetSampleRate,
  audioMasterGetBlockSize,
  audioMasterGetInputLatency,
  audioMasterGetOutputLatency,
  audioMasterGetPreviousPlug,          // deprecated
  audioMasterGetNextPlug,              // deprecated
  audioMasterWillReplaceOrAccumulate,  // deprecated
  audioMasterGetCurrentProcessLevel,
  audioMasterGetAutomationState,
  audioMasterOfflineStart,
  audioMasterOfflineRead,
  audioMasterOfflineWrite,
  audioMasterOfflineGetCurrentPass,
  audioMasterOfflineGetCurrentMetaPass,
  audioMasterSetOutputSampleRate,          // deprecated
  audioMasterGetOutputSpeakerArrangement,  // deprecated
  audioMasterGetVendorString,              // ptr: char[kVstMaxVendorStrLen]
  audioMasterGetProductString,             // ptr: char[kVstMaxProductStrLen]
  audioMasterGetVendorVersion,
  audioMasterVendorSpecific,
  audioMasterSetIcon,  // deprecated
  audioMasterCanDo,    // ptr: text -> 1 yes, 0 don't know, -1 no
  audioMasterGetLanguage,
  audioMasterOpenWindow,   // deprecated
  audioMasterCloseWindow,  // deprecated
  audioMasterGetDirectory,
  audioMasterUpdateDisplay,
  audioMasterBeginEdit,  // index: parameter
  audioMasterEndEdit,    // index: parameter
  audioMasterOpenFileSelector,
  audioMasterCloseFileSelector,
  audioMasterEditFile,                    // deprecated
  audioMasterGetChunkFile,                // deprecated
  audioMasterGetInputSpeakerArrangement,  // deprecated
};

enum VstPlugCategory : VstInt32 {
  kPlugCategUnknown = 0,
  kPlugCategEffect,
  kPlugCategSynth,
  kPlugCategAnalysis,
  kPlugCategMastering,
  kPlugCategSpacializer,
  kPlugCategRoomFx,
  kPlugSurroundFx,
  kPlugCategRestoration,
  kPlugCategOfflineProcess,
  kPlugCategShell,
  kPlugCategGenerator,
  kPlugCategMaxCount,
};

// Text buffer sizes in bytes, terminating zero included. Hosts often give exactly these.
constexpr int kVstMaxProgNameLen = 24;
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxNameLen = 64;
constexpr int kVstMaxLabelLen = 64;
constexpr int kVstMaxShortLabelLen = 8;
constexpr int kVstMaxCategLabelLen = 24;
constexpr int kVstMaxFileNameLen = 100;

// Editor rectangle in pixels.
struct ERect {
  VstInt16 top;
  VstInt16 left;
  VstInt16 bottom;
  VstInt16 right;
};

#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__)
static_assert(sizeof(AEffect) == 192, "AEffect layout");
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(offsetof(AEffect, flags) == 56, "AEffect layout");
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect layout");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect layout");
static_assert(offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect layout");
static_assert(offsetof(AEffect, future) == 136, "AEffect layout");
#elif defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(AEffect) == 144, "AEffect layout");
static_assert(offsetof(AEffect, object) == 64, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 72, "AEffect layout");
#endif
static_assert(sizeof(ERect) == 8, "ERect layout");
static_assert(effGetChunk == 23 && effProcessEvents == 25 && effGetProgramNameIndexed == 29 &&
                  effCanDo == 51 && effIdle == 53 && effKeysRequired == 57 &&
                  effGetVstVersion == 58 && effGetNumMidiOutputChannels == 79,
              "dispatcher opcode numbers");
static_assert(audioMasterWantMidi == 6 && audioMasterNeedIdle == 14 &&
                  audioMasterGetProductString == 33 && audioMasterCanDo == 37 &&
                  audioMasterUpdateDisplay == 42 && audioMasterGetInputSpeakerArrangement == 49,
              "host callback opcode numbers");
