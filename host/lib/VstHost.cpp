/*
 * Answers the requests a plug-in makes through the VST 2 host callback and keeps a record of them.
 * The static callback first picks the host object a request belongs to, then hands it to answer(),
 * which counts it and settles it in one switch over the opcode. Last-seen values and counters are
 * atomics, while the growing lists share recordMutex_, so readers on another thread get whole
 * copies. Configuration fields are read without a lock. Time requests go on to fillTime(), which
 * refills a single record owned by the host.
 */
#include "host/lib/VstHost.h"

#include <cstring>

#include "vst/AudioEffect.h"

namespace {
// Kept per thread, so two threads that load plug-ins at the same moment each see only the host
// they announced themselves.
thread_local VstHost* constructingHost = nullptr;

// A plug-in that asks without being tied to any host (no effect, no entry running) gets the
// answers of a default host, so it never sees garbage.
VstHost& fallbackHost() {
  // Built on first use, with initialization that C++ makes thread-safe. The one object is shared
  // by all threads, so stray requests from different plug-ins add up in the same records.
  static VstHost host;
  return host;
}
}  // namespace

VstHost::VstHost() : canDoYes{"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo"} {}

// Remembering the earlier host makes scopes nest: with B announced inside A, leaving B brings back
// A, and leaving A brings back whatever was there before. Scopes must therefore end in reverse
// order on the thread that opened them.
VstHost::EntryScope::EntryScope(VstHost* host) : previous(constructingHost) {
  constructingHost = host;
}

VstHost::EntryScope::~EntryScope() {
  constructingHost = previous;
}

VstIntPtr VSTCALLBACK VstHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                        VstIntPtr value, void* ptr, float opt) {
  // The user field is taken as a VstHost pointer without a check, so nothing else may be stored
  // there. It wins over the thread's announced host, which keeps a loaded effect tied to its own
  // host while another one is being constructed.
  VstHost* host = effect ? static_cast<VstHost*>(effect->user) : nullptr;
  if (!host) host = constructingHost;
  if (!host) host = &fallbackHost();
  return host->answer(opcode, index, value, ptr, opt);
}

int VstHost::requestCount(VstInt32 opcode) const {
  // Must stay the same mapping as in answer(). Opcodes -1 and 100 both land in slot 63, so the
  // count for 63 also includes every opcode outside the range.
  int slot = (opcode >= 0 && opcode < kOpcodeSlots) ? opcode : kOpcodeSlots - 1;
  return counts_[slot].load();
}

// Returns a copy made under the lock, so the caller can walk it while the plug-in keeps adding
// requests.
std::vector<AutomateCall> VstHost::automateCalls() const {
  std::lock_guard<std::mutex> lock(recordMutex_);
  return automate_;
}

std::vector<VstInt32> VstHost::beginEditCalls() const {
  std::lock_guard<std::mutex> lock(recordMutex_);
  return beginEdit_;
}

std::vector<VstInt32> VstHost::endEditCalls() const {
  std::lock_guard<std::mutex> lock(recordMutex_);
  return endEdit_;
}

std::vector<EditRequest> VstHost::editSequence() const {
  std::lock_guard<std::mutex> lock(recordMutex_);
  return editSequence_;
}

std::vector<std::string> VstHost::canDoQueries() const {
  std::lock_guard<std::mutex> lock(recordMutex_);
  return canDoQueries_;
}

// Counters and last values are reset one at a time before the lock is taken; only the lists are
// emptied as a group. A request that arrives meanwhile can remain in one record and be gone from
// another.
void VstHost::clearRecords() {
  for (auto& count : counts_) count.store(0);
  lastTimeFilter_.store(-1);
  lastWantMidi_.store(-1);
  windowWidth_.store(-1);
  windowHeight_.store(-1);
  std::lock_guard<std::mutex> lock(recordMutex_);
  automate_.clear();
  beginEdit_.clear();
  endEdit_.clear();
  editSequence_.clear();
  canDoQueries_.clear();
}

VstIntPtr VstHost::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // Counted before the switch, so opcodes that fall through to the default answer are counted too.
  counts_[(opcode >= 0 && opcode < kOpcodeSlots) ? opcode : kOpcodeSlots - 1]++;
  switch (opcode) {
    case audioMasterVersion:
      return version;
    case audioMasterAutomate: {
      std::lock_guard<std::mutex> lock(recordMutex_);
      automate_.push_back({index, opt});
      // Appended under the same lock as automate_, so the two lists agree on the order of
      // automation calls even when several threads make them.
      editSequence_.push_back({opcode, index, opt});
      return 1;
    }
    case audioMasterGetProductString:
      if (!ptr) return 0;
      vstCopyString(static_cast<char*>(ptr), productString.c_str(), kVstMaxProductStrLen);
      return 1;
    case audioMasterGetVendorString:
      if (!ptr) return 0;
      vstCopyString(static_cast<char*>(ptr), vendorString.c_str(), kVstMaxVendorStrLen);
      return 1;
    case audioMasterGetVendorVersion:
      return vendorVersion;
    case audioMasterCanDo: {
      if (!ptr) return 0;
      // strnlen stops after 256 bytes, which bounds the read when the text has no terminating
      // zero; a longer text is recorded and looked up by its first 256 bytes.
      std::string text(static_cast<const char*>(ptr), strnlen(static_cast<const char*>(ptr), 256));
      {
        std::lock_guard<std::mutex> lock(recordMutex_);
        canDoQueries_.push_back(text);
      }
      // canDoYes is looked up first, so a text present in both sets is answered with 1.
      if (canDoYes.count(text)) return 1;
      if (canDoNo.count(text)) return -1;
      return 0;
    }
    case audioMasterPinConnected: {
      // A nonzero value asks about an output pin, zero about an input pin. An index in neither set
      // counts as connected.
      const std::set<VstInt32>& open = value ? disconnectedOutputs : disconnectedInputs;
      return open.count(index) ? 1 : 0;
    }
    case audioMasterGetTime:
      lastTimeFilter_.store(static_cast<VstInt32>(value));
      // The answer is the address of the host's own timeInfo_ carried as an integer, or 0 when no
      // time is available. The plug-in must not free it.
      return reinterpret_cast<VstIntPtr>(fillTime(static_cast<VstInt32>(value)));
    case audioMasterGetSampleRate:
      // The cast drops any fraction: 44100.0 is answered as 44100, 22050.5 as 22050.
      return static_cast<VstIntPtr>(time.sampleRate);
    case audioMasterGetBlockSize:
      return blockSize;
    case audioMasterWantMidi:
      lastWantMidi_.store(value);
      return 1;
    case audioMasterSizeWindow:
      // The request carries the width in index and the height in value.
      windowWidth_.store(index);
      windowHeight_.store(static_cast<VstInt32>(value));
      return 1;
    case audioMasterBeginEdit: {
      std::lock_guard<std::mutex> lock(recordMutex_);
      beginEdit_.push_back(index);
      editSequence_.push_back({opcode, index, 0.0f});
      return 1;
    }
    case audioMasterEndEdit: {
      std::lock_guard<std::mutex> lock(recordMutex_);
      endEdit_.push_back(index);
      editSequence_.push_back({opcode, index, 0.0f});
      return 1;
    }
    case audioMasterNeedIdle:
    case audioMasterUpdateDisplay:
    case audioMasterIOChanged:
    case audioMasterProcessEvents:
      return 1;
    default:
      return 0;
  }
}

// The filter has no effect on the result. Configured values are copied even when their flag is
// withheld, so without kVstTempoValid in offeredFlags the record still holds tempo 120, only not
// marked valid.
VstTimeInfo* VstHost::fillTime(VstInt32 /*filter*/) {
  if (!time.available) return nullptr;
  VstTimeInfo& info = timeInfo_;
  // Starting from zeros clears the flags of the previous request and the fields that are not
  // filled below.
  info = VstTimeInfo{};
  info.samplePos = time.samplePos;
  info.sampleRate = time.sampleRate;
  info.tempo = time.tempo;
  info.ppqPos = time.ppqPos;
  info.barStartPos = time.barStartPos;
  info.timeSigNumerator = time.timeSigNumerator;
  info.timeSigDenominator = time.timeSigDenominator;
  // The mask lets only validity bits through, so a transport bit placed in offeredFlags is dropped
  // and `playing` alone decides kVstTransportPlaying.
  info.flags =
      time.offeredFlags & (kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid |
                           kVstNanosValid | kVstCyclePosValid | kVstSmpteValid | kVstClockValid);
  if (time.playing) info.flags |= kVstTransportPlaying;
  return &info;
}
