#pragma once
// The voice slots shared by all instruments of the plug-in, with allocation and stealing. A slot
// is Free, Held (key down) or Released (key up, still sounding until its voice finishes). The
// pool keeps its own counters and those of each slot's owning instrument (VoiceCounters).
//
// Ages count in samples of the owning instrument's own clock (InstrumentEngine::sampleTime) at
// assignment and release, ties broken by arrival order, so the oldest voice is the one stolen
// even among notes of one chord, and an offline render steals the same voices every time.
//
// Audio thread, except `reset` and `freeInstrument`, which the user-interface thread calls while
// the audio cycle is blocked.

#include <cstdint>
#include <vector>

#include "modules/NoteEvent.h"

class InstrumentEngine;

// When a slot was assigned or released: the instrument's sample time, then the pool's count of
// assignments and releases so far (arrival order).
struct VoiceAge {
  int64_t sample = -1;
  uint64_t arrival = 0;
  bool isBefore(const VoiceAge& other) const {
    return sample != other.sample ? sample < other.sample : arrival < other.arrival;
  }
};

enum class VoiceState : int32_t { Free = 0, Held = 1, Released = 2 };

struct VoiceSlot {
  VoiceState state = VoiceState::Free;
  int32_t instrument = -1;
  InstrumentEngine* owner = nullptr;  // kept after the slot is freed
  int32_t note = -1;
  int32_t velocity = -1;  // note-on velocity; the release velocity after note-off
  VoiceAge onAge;
  VoiceAge offAge;
};

// The counters the pool keeps in each owning instrument. Why the pool writes them: a slot moves
// between instruments when it is stolen, so only the pool sees both owners change at once; it
// moves one count from the old owner to the new in the same step (assign), and the instrument
// then answers its polyphony limit, "NotesOn" and the glide's legato rule from three numbers
// instead of a scan of every slot. Counts are clamped to 0..voice count after every change, so
// a reset of one side can never leave the other negative.
struct VoiceCounters {
  int32_t inUse = 0;          // slots of the instrument that are not Free
  int32_t held = 0;           // slots of the instrument that are Held
  bool onlyHeldNote = false;  // the last assigned note was the instrument's only held key
};

class VoicePool {
 public:
  // User-interface thread, at construction of the plug-in.
  explicit VoicePool(int32_t voiceCount);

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

  // The age of an event of the owner now; null owners stand at sample 0.
  VoiceAge stamp(const InstrumentEngine* owner);
  int32_t steal(int32_t instrument, int32_t note) const;
  // The slot of the instrument (any instrument when -1) and note (any when -1) in `state` with
  // the earliest age (release age for Released, start age for Held), or -1.
  int32_t earliest(int32_t instrument, int32_t note, VoiceState state) const;
  void trimVoices(int32_t instrument, int32_t excess);
  void assign(int32_t slot, int32_t instrument, InstrumentEngine* owner, const NoteEvent& event);
  void clampCounters(VoiceCounters* owner);

  std::vector<VoiceSlot> slots_;
  uint64_t arrivals_ = 0;
  int32_t scan_ = kScanIdle;
  int32_t active_ = 0;
  int32_t held_ = 0;
};
