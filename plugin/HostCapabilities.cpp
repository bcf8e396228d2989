// What PluginBase tells the host about itself beyond its names (PluginBase.cpp): vendor
// version, capabilities, key strokes, the mouse wheel, the editor snapshot and the output pins.
#include <cstdio>
#include <cstring>

#include "plugin/PluginBase.h"
#include "vst/EditorSnapshot.h"
#include "vst/RandomSeed.h"

namespace {
constexpr int32_t kMinimumVendorVersion = 1000;
constexpr VstInt32 kWheelRequest = vstFourCharCode('s', 't', 'C', 'A');
constexpr VstIntPtr kWheelKind = vstFourCharCode('W', 'h', 'e', 'e');

struct CanDoAnswer {
  const char* text;
  VstInt32 answer;
};
constexpr CanDoAnswer kCanDo[] = {
    {"receiveVstEvents", 1},  {"receiveVstMidiEvent", 1}, {"sendVstEvents", 1},
    {"sendVstMidiEvent", -1}, {"midiProgramNames", 1},
};
}  // namespace

// The version text's first digit taken again and again until the number has four digits:
// "2.2.2" gives 2222. A text without a digit (or starting with 0) has no version: 0.
VstInt32 PluginBase::getVendorVersion() {
  const char* text = versionText_.c_str();
  while (*text && (*text < '0' || *text > '9')) ++text;
  const int32_t digit = *text ? *text - '0' : 0;
  if (digit == 0) return 0;
  int32_t version = digit;
  while (version < kMinimumVendorVersion) version = version * 10 + digit;
  return version;
}

VstInt32 PluginBase::canDo(char* text) {
  if (!text) return -1;
  for (const CanDoAnswer& known : kCanDo)
    if (std::strcmp(text, known.text) == 0) return known.answer;
  return -1;
}

bool PluginBase::keysRequired() {
  return true;
}

VstIntPtr PluginBase::vendorSpecific(VstInt32 a, VstIntPtr b, void* pointer, float value) {
  if (editor && a == kWheelRequest && b == kWheelKind) return editor->onWheel(value) ? 1 : 0;
  if (editor && a == kEditorSnapshotRequest && b == kEditorSnapshotKind && pointer) {
    // The record comes from the caller: one of another size is not ours to read.
    EditorSnapshot& request = *static_cast<EditorSnapshot*>(pointer);
    if (request.recordSize != static_cast<VstInt32>(sizeof(EditorSnapshot))) return 0;
    return editor->snapshot(request) ? 1 : 0;
  }
  if (a == kRandomSeedRequest && b == kRandomSeedKind && pointer) {
    random_.seed(*static_cast<const uint32_t*>(pointer));
    return 1;
  }
  return 0;
}

bool PluginBase::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
  if (!properties || index < 0) return false;
  const int32_t stereo = cycle_.stereoOutputs();
  const int32_t mono = cycle_.monoOutputs();
  const char* product = productName_.c_str();
  // The label takes the first two characters of the name; a shorter name gives blanks.
  const char first = product[0] ? product[0] : ' ';
  const char second = product[0] && product[1] ? product[1] : ' ';
  if (stereo == 1 && mono == 0) {
    vstCopyString(properties->label, product, sizeof properties->label);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
  } else if (index >= 2 * stereo) {
    std::snprintf(properties->label, sizeof properties->label, "%c%c M%02d", first, second,
                  static_cast<int>(index - 2 * stereo + 1));
    properties->flags = kVstPinIsActive;
  } else {
    std::snprintf(properties->label, sizeof properties->label, "%c%c S%02d", first, second,
                  static_cast<int>(index / 2));
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
  }
  return true;
}
