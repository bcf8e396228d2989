#pragma once
// The voice slots shared by all instruments of the plug-in, with allocation and stealing. A slot
// is Free, Held (key down) or Released (key up, still sounding until its voice finishes). The
// pool keeps its own counters and those of each slot's owning instrument (VoiceCounters).
//
// Ages are wall-clock ages: slots record the millisecond clock at assignment and release, and
// "earliest" compares readings by their wrapping difference. On equal times the lowest slot wins.
//
// Audio thread, except `reset` and `freeInstrument`, which the user-interface thread calls while
// the audio cycle is blocked.

#include <cstdint>
#include <vector>

#include "modules/NoteEvent.h"

class EngineClock;
class InstrumentEngine;

enum class VoiceState : int32_t { Free = 0, Held = 1, Released = 2 };

struct VoiceSlot {
  VoiceState state = VoiceState::Free;
  int32_t instrument = -1;
  InstrumentEngine* owner = nullptr;  // kept after the slot is freed
  int32_t note = -1;
  int32_t velocity = -1;  // note-on velocity; the release velocity after note-off
  uint32_t onTime = 0xFFFFFFFFu;
  uint32_t offTime = 0xFFFFFFFFu;
};

// The counters the pool keeps in each owning instrument.
struct VoiceCounters {
  int32_t inUse = 0;          // slots of the instrument that are not Free
  int32_t held = 0;           // slots of the instrument that are Held
  bool onlyHeldNote = false;  // the last assigned note was the instrument's only held key
};

class VoicePool {
 public:
  // User-interface thread, at construction of the plug-in. The clock gives assignment and
  // release times; without one every time is 0.
  explicit VoicePool(int32_t voiceCount, EngineClock* clock = nullptr);
  void setClock(EngineClock* clock) { clock_ = clock; }

  // A slot for the note, or -1. `stolen` tells whether a sounding slot was taken. A limit of 0
  // counts as 1; an owner with more voices in use than the limit first loses the excess
  // (released before held, oldest first).
  int32_t allocate(int32_t instrument, InstrumentEngine* owner, int32_t limit,
                   const NoteEvent& event, bool& stolen);
  // Note-off: the lowest Held slot of the instrument playing the note becomes Released with the
  // release velocity; returns it, or -1.
  int32_t release(int32_t instrument, const NoteEvent& event);
  // Back to Free (no effect on a Free slot or an index out of range).
  void free(int32_t slot);
  // Frees every slot of the instrument.
  void freeInstrument(int32_t instrument);
  // The lowest slot of the instrument and note that is Held or Released, or -1.
  int32_t findSounding(int32_t instrument, int32_t note) const;
  // Instrument and note of a Held slot; false for any other slot.
  bool heldNote(int32_t slot, int32_t& instrument, int32_t& note) const;
  // Iteration over the instrument's slots that are not Free, ascending. -1 at the end; the first
  // call answers -1 at once when no slot is active.
  int32_t firstOf(int32_t instrument);
  int32_t nextOf(int32_t instrument);
  // Every slot Free, every counter (the pool's and its owners') 0.
  void reset();

  int32_t voiceCount() const { return static_cast<int32_t>(slots_.size()); }
  int32_t activeCount() const { return active_; }
  int32_t heldCount() const { return held_; }
  // Index clamped to the slots.
  const VoiceSlot& slot(int32_t index) const;

 private:
  static constexpr int32_t kScanIdle = -2;

  uint32_t now() const;
  int32_t steal(int32_t instrument, int32_t note) const;
  // The slot of the instrument (any instrument when -1) and note (any when -1) in `state` with
  // the earliest time (release time for Released, start time for Held), or -1.
  int32_t earliest(int32_t instrument, int32_t note, VoiceState state) const;
  void trimVoices(int32_t instrument, int32_t excess);
  void assign(int32_t slot, int32_t instrument, InstrumentEngine* owner, const NoteEvent& event);
  void clampCounters(VoiceCounters* owner);

  std::vector<VoiceSlot> slots_;
  EngineClock* clock_;
  int32_t scan_ = kScanIdle;
  int32_t active_ = 0;
  int32_t held_ = 0;
};
