// The extended records of the VST 2.4 binary interface: event lists (MIDI and system
// exclusive), host time information, pin properties and editor key codes. Exact published
// layouts; the static_asserts hold them to the x86_64 (and 32-bit x86) offsets.
#pragma once

#include "vst/AEffect.h"

enum VstEventTypes : VstInt32 {
  kVstMidiType = 1,
  kVstAudioType,      // deprecated
  kVstVideoType,      // deprecated
  kVstParameterType,  // deprecated
  kVstTriggerType,    // deprecated
  kVstSysExType,
};

// A generic event. The published meaning of byteSize is the size without its first two words;
// hosts in practice put the size of the whole concrete event there, and so do we.
struct VstEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;  // sample offset into the coming block, 0 .. blockFrames - 1
  VstInt32 flags;
  char data[16];
};

// The host's event list: numEvents pointers follow the header (the array is declared with 2
// entries; real lists are allocated longer).
struct VstEvents {
  VstInt32 numEvents;
  VstIntPtr reserved;  // 0
  VstEvent* events[2];
};

enum VstMidiEventFlags : VstInt32 {
  kVstMidiEventIsRealtime = 1 << 0,
};

struct VstMidiEvent {
  VstInt32 type;         // kVstMidiType
  VstInt32 byteSize;     // sizeof(VstMidiEvent)
  VstInt32 deltaFrames;  // sample offset into the coming block
  VstInt32 flags;        // VstMidiEventFlags
  VstInt32 noteLength;   // frames, 0 when unknown
  VstInt32 noteOffset;   // frames into the note, 0 when unknown
  char midiData[4];      // status and up to two data bytes; byte 3 is 0
  char detune;           // cents, -64 .. +63
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

struct VstMidiSysexEvent {
  VstInt32 type;      // kVstSysExType
  VstInt32 byteSize;  // sizeof(VstMidiSysexEvent)
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 dumpBytes;  // bytes in sysexDump
  VstIntPtr resvd1;
  char* sysexDump;
  VstIntPtr resvd2;
};

// Host time information (answer of audioMasterGetTime). Only fields whose flag is set in
// `flags` are meaningful; samplePos and sampleRate always are.
struct VstTimeInfo {
  double samplePos;      // frames since the song start
  double sampleRate;     // Hz
  double nanoSeconds;    // system time
  double ppqPos;         // quarter notes since the song start
  double tempo;          // beats (quarter notes) per minute
  double barStartPos;    // ppq position of the last bar start
  double cycleStartPos;  // ppq
  double cycleEndPos;    // ppq
  VstInt32 timeSigNumerator;
  VstInt32 timeSigDenominator;
  VstInt32 smpteOffset;
  VstInt32 smpteFrameRate;
  VstInt32 samplesToNextClock;
  VstInt32 flags;  // VstTimeInfoFlags
};

enum VstTimeInfoFlags : VstInt32 {
  kVstTransportChanged = 1,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstAutomationWriting = 1 << 6,
  kVstAutomationReading = 1 << 7,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
  kVstSmpteValid = 1 << 14,
  kVstClockValid = 1 << 15,
};

enum VstPinPropertiesFlags : VstInt32 {
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,  // the pin is the first of a stereo pair
  kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties {
  char label[kVstMaxLabelLen];
  VstInt32 flags;  // VstPinPropertiesFlags
  VstInt32 arrangementType;
  char shortLabel[kVstMaxShortLabelLen];
  char future[48];
};

// A key stroke handed to the editor (effEditKeyDown / effEditKeyUp).
struct VstKeyCode {
  VstInt32 character;      // ASCII character, 0 when virt names the key
  unsigned char virt;      // virtual key code
  unsigned char modifier;  // modifier key bits
};

// VstKeyCode::virt: keys without a character of their own.
enum VstVirtualKey : unsigned char {
  VKEY_BACK = 1,
  VKEY_TAB,
  VKEY_CLEAR,
  VKEY_RETURN,
  VKEY_PAUSE,
  VKEY_ESCAPE,
  VKEY_SPACE,
  VKEY_NEXT,
  VKEY_END,
  VKEY_HOME,
  VKEY_LEFT,
  VKEY_UP,
  VKEY_RIGHT,
  VKEY_DOWN,
  VKEY_PAGEUP,
  VKEY_PAGEDOWN,
  VKEY_SELECT,
  VKEY_PRINT,
  VKEY_ENTER,
  VKEY_SNAPSHOT,
  VKEY_INSERT,
  VKEY_DELETE,
  VKEY_HELP,
  VKEY_NUMPAD0,  // .. VKEY_NUMPAD9 = VKEY_NUMPAD0 + 9
  VKEY_MULTIPLY = VKEY_NUMPAD0 + 10,
  VKEY_ADD,
  VKEY_SEPARATOR,
  VKEY_SUBTRACT,
  VKEY_DECIMAL,
  VKEY_DIVIDE,
  VKEY_F1,  // .. VKEY_F12 = VKEY_F1 + 11
  VKEY_NUMLOCK = VKEY_F1 + 12,
  VKEY_SCROLL,
  VKEY_SHIFT,
  VKEY_CONTROL,
  VKEY_ALT,
  VKEY_EQUALS,
};

// VstKeyCode::modifier bits.
enum VstModifierKey : unsigned char {
  MODIFIER_SHIFT = 1 << 0,
  MODIFIER_ALTERNATE = 1 << 1,
  MODIFIER_COMMAND = 1 << 2,  // the Mac's command key; unused on Linux
  MODIFIER_CONTROL = 1 << 3,
};

static_assert(sizeof(VstEvent) == 32, "VstEvent layout");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, detune) == 28, "VstMidiEvent layout");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, tempo) == 32, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo layout");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, flags) == 64, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties layout");
static_assert(sizeof(VstKeyCode) == 8, "VstKeyCode layout");
#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__)
static_assert(sizeof(VstEvents) == 32, "VstEvents layout");
static_assert(offsetof(VstEvents, events) == 16, "VstEvents layout");
static_assert(sizeof(VstMidiSysexEvent) == 48, "VstMidiSysexEvent layout");
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32, "VstMidiSysexEvent layout");
#elif defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(VstEvents) == 16, "VstEvents layout");
static_assert(offsetof(VstEvents, events) == 8, "VstEvents layout");
static_assert(sizeof(VstMidiSysexEvent) == 32, "VstMidiSysexEvent layout");
#endif
