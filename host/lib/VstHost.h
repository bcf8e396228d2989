// The host side of the VST 2 host callback: what this host answers a plug-in, and what it
// records of the plug-in's requests. One VstHost serves one plug-in instance (VstPlugin owns
// one); configure it before loading the plug-in, because the plug-in asks for the host version
// and product string while it is being constructed.
//
// Answers (all configurable):
//   audioMasterVersion           `version` (default 2400; 0 makes a plug-in refuse the host)
//   audioMasterGetProductString  `productString` (default "orbex-render"), cut to 63 chars
//   audioMasterGetVendorString   `vendorString` (default "Orbex"), cut to 63 chars
//   audioMasterGetVendorVersion  `vendorVersion`
//   audioMasterCanDo             1 for texts in `canDoYes`, -1 for texts in `canDoNo`, else 0
//   audioMasterPinConnected      1 (not connected) for indices in disconnectedOutputs /
//                                disconnectedInputs, else 0 (connected)
//   audioMasterGetTime           null when `time.available` is false, otherwise a record with
//                                samplePos, sampleRate, and tempo / ppqPos / time signature /
//                                playing as configured in `time`, flagged valid when offered
//   audioMasterGetSampleRate / GetBlockSize   `time.sampleRate` / `blockSize`
//   audioMasterWantMidi, NeedIdle, UpdateDisplay, SizeWindow, BeginEdit, EndEdit, IOChanged,
//   Automate, ProcessEvents      1 ("done"); each is recorded
//   anything else                0
//
// Threads: the plug-in may call from the host's audio thread (time, automation) and its
// user-interface thread at once; the records are atomic or guarded by a mutex. Configuration
// fields are plain: change them only while the plug-in is not processing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "vst/AEffectX.h"

// What the host reports as its transport position (audioMasterGetTime).
struct HostTime {
  bool available = true;        // false: the host answers null
  double sampleRate = 44100.0;  // Hz
  double samplePos = 0.0;       // frames since the song start
  double tempo = 120.0;         // quarter notes per minute
  double ppqPos = 0.0;          // quarter notes since the song start
  double barStartPos = 0.0;     // ppq position of the current bar's start
  int timeSigNumerator = 4;
  int timeSigDenominator = 4;
  bool playing = false;  // kVstTransportPlaying
  // Validity flags the host offers (VstTimeInfoFlags). By default the host offers every field
  // it keeps, whatever the request asked for, as most hosts do. A test can withhold some.
  VstInt32 offeredFlags = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid;
};

// One audioMasterAutomate request: parameter index and normalized value.
struct AutomateCall {
  VstInt32 index;
  float value;
};

// One audioMasterBeginEdit, audioMasterAutomate or audioMasterEndEdit request, in the order the
// plug-in made them (value: the automated value; 0 for the edit bracket).
struct EditRequest {
  VstInt32 opcode;
  VstInt32 index;
  float value;
};

class VstHost {
 public:
  VstHost();
  VstHost(const VstHost&) = delete;
  VstHost& operator=(const VstHost&) = delete;

  // ---- Configuration ----
  VstIntPtr version = 2400;
  std::string productString = "orbex-render";
  std::string vendorString = "Orbex";
  VstInt32 vendorVersion = 1000;
  std::set<std::string> canDoYes;  // default: sendVstEvents, sendVstMidiEvent, sendVstTimeInfo
  std::set<std::string> canDoNo;
  std::set<VstInt32> disconnectedOutputs;
  std::set<VstInt32> disconnectedInputs;
  VstInt32 blockSize = 512;
  HostTime time;

  // ---- Records ----
  // Number of requests per host opcode (0 .. kOpcodeSlots - 1; others are counted in the last).
  static constexpr int kOpcodeSlots = 64;
  int requestCount(VstInt32 opcode) const;
  // Filter of the last audioMasterGetTime request, -1 before any.
  VstInt32 lastTimeFilter() const { return lastTimeFilter_.load(); }
  // Value of the last audioMasterWantMidi request, -1 before any.
  VstIntPtr lastWantMidi() const { return lastWantMidi_.load(); }
  // Size of the last audioMasterSizeWindow request, (-1, -1) before any.
  VstInt32 lastWindowWidth() const { return windowWidth_.load(); }
  VstInt32 lastWindowHeight() const { return windowHeight_.load(); }
  std::vector<AutomateCall> automateCalls() const;
  std::vector<VstInt32> beginEditCalls() const;
  std::vector<VstInt32> endEditCalls() const;
  std::vector<EditRequest> editSequence() const;
  std::vector<std::string> canDoQueries() const;  // every text asked, in order
  void clearRecords();

  // The host callback to hand to a plug-in's entry. The host is found through the effect's
  // `user` field (set by VstPlugin once the entry returns), or during the entry call through
  // the host that VstPlugin announces with EntryScope.
  static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                        VstIntPtr value, void* ptr, float opt);

  // While one lives on a thread, effect-less requests (and requests from an effect whose user
  // field is not yet set) on that thread go to `host`.
  class EntryScope {
   public:
    explicit EntryScope(VstHost* host);
    ~EntryScope();
    EntryScope(const EntryScope&) = delete;
    EntryScope& operator=(const EntryScope&) = delete;

   private:
    VstHost* previous;
  };

 private:
  VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  VstTimeInfo* fillTime(VstInt32 filter);

  std::array<std::atomic<int>, kOpcodeSlots> counts_{};
  std::atomic<VstInt32> lastTimeFilter_{-1};
  std::atomic<VstIntPtr> lastWantMidi_{-1};
  std::atomic<VstInt32> windowWidth_{-1};
  std::atomic<VstInt32> windowHeight_{-1};
  mutable std::mutex recordMutex_;
  std::vector<AutomateCall> automate_;
  std::vector<VstInt32> beginEdit_;
  std::vector<VstInt32> endEdit_;
  std::vector<EditRequest> editSequence_;
  std::vector<std::string> canDoQueries_;
  VstTimeInfo timeInfo_{};  // the record handed out; valid until the next time request
};
