// A tiny instrument for testing the host side: one sine per held note, starting at phase 0 on
// the exact frame of its note-on and stopping dead on its note-off, so a test can find every
// event's sample position in the rendered audio. It reports what the host told it through
// three read-only parameters: the last tempo and song position from getTimeInfo, and the
// number of MIDI events received. Built on the project's own AudioEffectX.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "vst/AudioEffectX.h"
#include "vst/CSymbolName.h"

namespace {

constexpr int kPrograms = 4;
// Notes beyond sixteen at once are dropped by handle, never stolen from a sounding voice.
constexpr int kMaxVoices = 16;
// Fixed room for the queue, so processEvents needs no allocation; a block's MIDI events past this
// number are neither played nor counted.
constexpr int kMaxBlockEvents = 512;
constexpr double kTwoPi = 6.283185307179586;

// The order is the parameter index seen by the host and must match kNames and kLabels; kParamCount
// stays last because it sizes the range checks.
enum Param { kGain, kPitch, kHostTempo, kHostPosition, kEventCount, kParamCount };

// Saved as a raw memory image, so field order and sizes are the bank format: a change in size
// makes setChunk refuse banks saved before.
struct BankChunk {
  char magic[4];  // "OxTB"
  float gain;
  float pitch;
  char names[kPrograms][kVstMaxProgNameLen];
};

class TestSynth : public AudioEffectX {
 public:
  explicit TestSynth(audioMasterCallback host) : AudioEffectX(host, kPrograms, kParamCount) {
    setUniqueID(vstFourCharCode('O', 'x', 'T', 's'));
    setNumInputs(0);
    setNumOutputs(2);
    isSynth(true);
    canProcessReplacing(true);
    programsAreChunks(true);
    for (int i = 0; i < kPrograms; ++i) snprintf(names[i], sizeof(names[i]), "Sine %d", i + 1);
  }

  // Frees each voice, so no note from before a suspend keeps sounding.
  void resume() override {
    for (Voice& voice : voices) voice.note = -1;
    wantEvents();
  }

  // Ignores an index of the read-only parameters, for which getParameter returns 0; their figures
  // reach the host only as text from getParameterDisplay.
  void setParameter(VstInt32 index, float value) override {
    if (index == kGain) gain = value;
    if (index == kPitch) pitch = value;
  }
  float getParameter(VstInt32 index) override {
    return index == kGain ? gain : index == kPitch ? pitch : 0.0f;
  }
  void getParameterName(VstInt32 index, char* text) override {
    static const char* const kNames[] = {"Gain", "Pitch", "HostTempo", "HostPos", "Events"};
    vstCopyString(text, index >= 0 && index < kParamCount ? kNames[index] : "", 16);
  }
  void getParameterLabel(VstInt32 index, char* text) override {
    static const char* const kLabels[] = {"dB", "semi", "bpm", "ppq", ""};
    vstCopyString(text, index >= 0 && index < kParamCount ? kLabels[index] : "",
                  kVstMaxParamStrLen);
  }
  void getParameterDisplay(VstInt32 index, char* text) override {
    char value[32] = "";
    switch (index) {
      case kGain:
        if (gain > 0.0f)
          snprintf(value, sizeof(value), "%.1f", 20.0 * std::log10(gain));
        else
          snprintf(value, sizeof(value), "-oo");
        break;
      case kPitch:
        snprintf(value, sizeof(value), "%+d", pitchSemitones());
        break;
      case kHostTempo:
        snprintf(value, sizeof(value), "%.3f", hostTempo);
        break;
      case kHostPosition:
        snprintf(value, sizeof(value), "%.3f", hostPosition);
        break;
      case kEventCount:
        snprintf(value, sizeof(value), "%d", eventCount);
        break;
    }
    vstCopyString(text, value, 16);
  }

  void setProgramName(char* name) override {
    vstCopyString(names[curProgram], name, kVstMaxProgNameLen);
  }
  void getProgramName(char* name) override {
    vstCopyString(name, names[curProgram], kVstMaxProgNameLen);
  }
  bool getProgramNameIndexed(VstInt32, VstInt32 index, char* text) override {
    if (index < 0 || index >= kPrograms) return false;
    vstCopyString(text, names[index], kVstMaxProgNameLen);
    return true;
  }

  // Hands out the address of the member chunk, so the bytes live on after the return but are
  // overwritten by the next call. A preset request yields 0 and no data.
  VstInt32 getChunk(void** data, bool isPreset) override {
    if (isPreset) return 0;
    memcpy(chunk.magic, "OxTB", 4);
    chunk.gain = gain;
    chunk.pitch = pitch;
    memcpy(chunk.names, names, sizeof(names));
    *data = &chunk;
    return sizeof(chunk);
  }
  // Accepts only a whole bank of the exact size with the right magic. These tests come before the
  // first assignment, so a refused chunk leaves gain, pitch and names as they were.
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override {
    if (isPreset || byteSize != static_cast<VstInt32>(sizeof(BankChunk))) return 0;
    BankChunk loaded;
    memcpy(&loaded, data, sizeof(loaded));
    if (memcmp(loaded.magic, "OxTB", 4) != 0) return 0;
    gain = loaded.gain;
    pitch = loaded.pitch;
    for (int i = 0; i < kPrograms; ++i) {
      // A stored name may fill its field without a final zero; ending it here keeps the string
      // copy inside the field.
      loaded.names[i][kVstMaxProgNameLen - 1] = 0;
      vstCopyString(names[i], loaded.names[i], kVstMaxProgNameLen);
    }
    return byteSize;
  }

  bool getEffectName(char* name) override {
    vstCopyString(name, "Orbex Test Synth", kVstMaxEffectNameLen);
    return true;
  }
  bool getVendorString(char* text) override {
    vstCopyString(text, "Orbex", kVstMaxVendorStrLen);
    return true;
  }
  bool getProductString(char* text) override {
    vstCopyString(text, "Orbex Test Synth", kVstMaxProductStrLen);
    return true;
  }
  VstInt32 getVendorVersion() override { return 100; }
  VstInt32 canDo(char* text) override {
    for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"})
      if (strcmp(text, yes) == 0) return 1;
    return -1;
  }
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override {
    if (index < 0 || index > 1) return false;
    vstCopyString(properties->label, index == 0 ? "Left" : "Right", kVstMaxLabelLen);
    properties->flags = kVstPinIsActive | (index == 0 ? kVstPinIsStereo : 0);
    return true;
  }

  // audio thread
  VstInt32 processEvents(VstEvents* events) override {
    // VstEvents declares a short array although numEvents pointers follow in memory, so the list
    // is reached by its byte offset and not by indexing the declared array.
    auto** list =
        reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(events) + offsetof(VstEvents, events));
    for (VstInt32 i = 0; i < events->numEvents && pending < kMaxBlockEvents; ++i) {
      if (!list[i] || list[i]->type != kVstMidiType) continue;
      queue[pending++] = *reinterpret_cast<VstMidiEvent*>(list[i]);
      ++eventCount;
    }
    return 1;
  }

  // audio thread
  void processReplacing(float**, float** outputs, VstInt32 frames) override {
    // A host may return no time info or leave a field invalid; hostTempo and hostPosition then
    // keep their last values.
    if (VstTimeInfo* time = getTimeInfo(kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying)) {
      if (time->flags & kVstTempoValid) hostTempo = time->tempo;
      if (time->flags & kVstPpqPosValid) hostPosition = time->ppqPos;
    }
    float* left = outputs[0];
    float* right = outputs[1];
    int next = 0;
    // Events due at a frame are handled before it is rendered: a note-on at frame 10 puts sin(0)
    // there, and a note-off at 10 makes frame 9 the last to sound. The queue is read front to
    // back, so an event behind a later one waits for it.
    for (VstInt32 frame = 0; frame < frames; ++frame) {
      while (next < pending && queue[next].deltaFrames <= frame) handle(queue[next++]);
      float sample = 0.0f;
      for (Voice& voice : voices) {
        if (voice.note < 0) continue;
        sample += voice.level * static_cast<float>(std::sin(voice.phase));
        voice.phase += voice.increment;
        if (voice.phase >= kTwoPi) voice.phase -= kTwoPi;
      }
      left[frame] = sample * gain;
      right[frame] = sample * gain;
    }
    while (next < pending) handle(queue[next++]);
    // Events dated past the end were handled just above, after the last frame, so their effect
    // begins with frame 0 of the next block.
    pending = 0;
  }

 private:
  struct Voice {
    int note = -1;
    double phase = 0.0;
    double increment = 0.0;
    float level = 0.0f;
  };

  // Maps 0..1 to -12..12 semitones in whole steps: 0.5 gives 12 - 12 = 0, and 0.75 gives 18 - 12 =
  // 6.
  int pitchSemitones() const { return static_cast<int>(std::lround(pitch * 24.0f)) - 12; }

  void handle(const VstMidiEvent& event) {
    int status = static_cast<unsigned char>(event.midiData[0]) & 0xf0;
    int note = event.midiData[1] & 0x7f;
    int velocity = event.midiData[2] & 0x7f;
    // MIDI treats a note-on with velocity 0 as a note-off, so it falls to the branch below.
    if (status == 0x90 && velocity > 0) {
      for (Voice& voice : voices) {
        if (voice.note >= 0) continue;
        voice.note = note;
        voice.phase = 0.0;
        // Note 69 at pitch 0.5 gives 440 Hz. The pitch is read once here, so moving the parameter
        // does not bend notes already held.
        double hz = 440.0 * std::pow(2.0, (note - 69 + pitchSemitones()) / 12.0);
        voice.increment = kTwoPi * hz / sampleRate;
        voice.level = 0.2f * velocity / 127.0f;
        return;
      }
    } else if (status == 0x80 || status == 0x90) {
      // A key struck twice holds two voices, and one note-off frees both.
      for (Voice& voice : voices)
        if (voice.note == note) voice.note = -1;
    }
  }

  float gain = 1.0f;
  float pitch = 0.5f;
  double hostTempo = 0.0;
  double hostPosition = 0.0;
  int eventCount = 0;
  Voice voices[kMaxVoices];
  VstMidiEvent queue[kMaxBlockEvents];
  int pending = 0;
  char names[kPrograms][kVstMaxProgNameLen];
  BankChunk chunk{};
};

AEffect* createEffect(audioMasterCallback host) {
  // The version is asked before the instrument exists, so a refusal leaves nothing to free.
  if (AudioEffect::hostVersion(host) == 0) return nullptr;
  return (new TestSynth(host))->getAeffect();
}

}  // namespace

#ifdef ORBEX_TESTSYNTH_MAIN_ONLY
// The old entry name alone, to test the host's fallback to it.
extern "C" __attribute__((visibility("default"))) AEffect* testSynthMain(
    audioMasterCallback host) __asm__(VST_C_SYMBOL_NAME("main"));
extern "C" AEffect* testSynthMain(audioMasterCallback host) {
  return createEffect(host);
}
#else
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
  return createEffect(host);
}
#endif
