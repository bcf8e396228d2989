/*
 * Hands out voice slots to notes, takes them back, and steals a sounding one when an instrument's
 * limit or the whole pool is used up. allocate trims the excess, chooses a slot and passes it to
 * assign; release marks a slot as key up, and free ends it. These steps change a slot's state
 * together with the counters of the pool and the owner, because allocate decides from those
 * counters. Stamps taken at assignment and release decide which voice is stolen.
 */
#include "engine/voice/VoicePool.h"

#include <algorithm>

#include "engine/voice/InstrumentEngine.h"

VoicePool::VoicePool(int32_t voiceCount) : slots_(static_cast<size_t>(std::max(voiceCount, 0))) {}

VoiceAge VoicePool::stamp(const InstrumentEngine* owner) {
  // The count rises with each stamp, so two stamps at the same sample still have an order.
  return VoiceAge{owner ? owner->sampleTime() : 0, ++arrivals_};
}

const VoiceSlot& VoicePool::slot(int32_t index) const {
  static const VoiceSlot kNone;
  // Without slots the clamp below would get an upper bound of -1, so a shared Free slot is
  // returned instead.
  if (slots_.empty()) return kNone;
  return slots_[static_cast<size_t>(std::clamp(index, 0, voiceCount() - 1))];
}

void VoicePool::clampCounters(VoiceCounters* owner) {
  const int32_t limit = voiceCount();
  active_ = std::clamp(active_, 0, limit);
  held_ = std::clamp(held_, 0, limit);
  if (owner) {
    owner->inUse = std::clamp(owner->inUse, 0, limit);
    owner->held = std::clamp(owner->held, 0, limit);
  }
}

int32_t VoicePool::earliest(int32_t instrument, int32_t note, VoiceState state) const {
  int32_t best = -1;
  VoiceAge bestAge;
  for (int32_t i = 0; i < voiceCount(); ++i) {
    const VoiceSlot& s = slots_[static_cast<size_t>(i)];
    if (s.state != state) continue;
    if (instrument >= 0 && s.instrument != instrument) continue;
    if (note >= 0 && s.note != note) continue;
    // Among released voices the key let go longest ago counts, not the note begun first.
    const VoiceAge& age = state == VoiceState::Released ? s.offAge : s.onAge;
    // The first match is taken outright, because the default bestAge has sample -1 and a stamp at
    // sample 0 or later is not before it.
    if (best < 0 || age.isBefore(bestAge)) {
      best = i;
      bestAge = age;
    }
  }
  return best;
}

int32_t VoicePool::steal(int32_t instrument, int32_t note) const {
  // Released before held, this note before other notes, this instrument before the others.
  const struct {
    bool ownInstrument;
    bool sameNote;
    VoiceState state;
  } kSearches[] = {
      {true, true, VoiceState::Released},   {true, false, VoiceState::Released},
      {true, true, VoiceState::Held},       {true, false, VoiceState::Held},
      {false, false, VoiceState::Released}, {false, false, VoiceState::Held},
  };
  // The last two searches are reached only when the instrument has no sounding slot of its own,
  // since the first four cover those.
  for (const auto& search : kSearches) {
    const int32_t found =
        earliest(search.ownInstrument ? instrument : -1, search.sameNote ? note : -1, search.state);
    if (found >= 0) return found;
  }
  return -1;
}

void VoicePool::trimVoices(int32_t instrument, int32_t excess) {
  for (int32_t pass = 0; pass < excess; ++pass) {
    int32_t victim = earliest(instrument, -1, VoiceState::Released);
    if (victim < 0) victim = earliest(instrument, -1, VoiceState::Held);
    if (victim >= 0) free(victim);
  }
}

int32_t VoicePool::allocate(int32_t instrument, InstrumentEngine* owner, int32_t limit,
                            const NoteEvent& event, bool& stolen) {
  // Only the free-slot branch clears this, so it is also true when -1 is returned; check the index
  // first.
  stolen = true;
  if (slots_.empty() || !owner) return -1;
  if (limit < 1) limit = 1;
  // A reference, so the test after trimming sees the new count: 6 in use with a limit of 4 are
  // trimmed to 4, then one of those is stolen and the total stays 4.
  const VoiceCounters& counters = owner->voiceCounters();
  if (counters.inUse > limit) trimVoices(instrument, counters.inUse - limit);

  int32_t found = -1;
  if (counters.inUse >= limit || active_ >= voiceCount()) {
    found = steal(instrument, event.note);
  } else {
    for (int32_t i = 0; i < voiceCount(); ++i) {
      if (slots_[static_cast<size_t>(i)].state == VoiceState::Free) {
        found = i;
        break;
      }
    }
    stolen = false;
  }
  if (found >= 0) assign(found, instrument, owner, event);
  return found;
}

void VoicePool::assign(int32_t index, int32_t instrument, InstrumentEngine* owner,
                       const NoteEvent& event) {
  VoiceSlot& s = slots_[static_cast<size_t>(index)];
  VoiceCounters& next = owner->voiceCounters();
  VoiceCounters* previous = s.owner ? &s.owner->voiceCounters() : nullptr;
  switch (s.state) {
    // A freed slot still names its last owner, whose counts free already lowered, so only the new
    // owner's counts change.
    case VoiceState::Free:
      ++active_;
      ++held_;
      ++next.inUse;
      ++next.held;
      next.onlyHeldNote = next.held == 1;
      break;
    case VoiceState::Held:
      // The pool's totals stay as they are, since one held key replaces another. If both owners
      // are the same, its counts drop and rise again.
      if (previous) {
        --previous->inUse;
        --previous->held;
        clampCounters(previous);
      }
      ++next.inUse;
      ++next.held;
      if (s.owner != owner) next.onlyHeldNote = next.held == 1;
      break;
    case VoiceState::Released:
      if (previous) {
        --previous->inUse;
        clampCounters(previous);
      }
      ++next.inUse;
      ++held_;
      ++next.held;
      next.onlyHeldNote = next.held == 1;
      break;
  }
  clampCounters(&next);
  // Written after the switch, which needs the slot's old state and owner.
  s.state = VoiceState::Held;
  s.instrument = instrument;
  s.owner = owner;
  s.note = event.note;
  s.velocity = event.velocity;
  s.onAge = stamp(owner);
}

int32_t VoicePool::release(int32_t instrument, const NoteEvent& event) {
  for (int32_t i = 0; i < voiceCount(); ++i) {
    VoiceSlot& s = slots_[static_cast<size_t>(i)];
    if (s.state != VoiceState::Held || s.instrument != instrument || s.note != event.note) continue;
    s.offAge = stamp(s.owner);
    s.velocity = event.velocity;
    s.state = VoiceState::Released;
    // One note-off releases one slot, so a note held twice needs two. active_ and inUse stay,
    // because the voice still sounds.
    --held_;
    VoiceCounters* owner = s.owner ? &s.owner->voiceCounters() : nullptr;
    if (owner) --owner->held;
    clampCounters(owner);
    return i;
  }
  return -1;
}

void VoicePool::free(int32_t index) {
  if (index < 0 || index >= voiceCount()) return;
  VoiceSlot& s = slots_[static_cast<size_t>(index)];
  if (s.state == VoiceState::Free) return;
  VoiceCounters* owner = s.owner ? &s.owner->voiceCounters() : nullptr;
  // The old state decides which counters drop, so the slot becomes Free only at the end.
  if (s.state == VoiceState::Held) {
    --held_;
    if (owner) --owner->held;
  }
  --active_;
  if (owner) --owner->inUse;
  clampCounters(owner);
  s.state = VoiceState::Free;
}

void VoicePool::freeInstrument(int32_t instrument) {
  for (int32_t i = 0; i < voiceCount(); ++i)
    if (slots_[static_cast<size_t>(i)].instrument == instrument) free(i);
}

int32_t VoicePool::findSounding(int32_t instrument, int32_t note) const {
  for (int32_t i = 0; i < voiceCount(); ++i) {
    const VoiceSlot& s = slots_[static_cast<size_t>(i)];
    if (s.state != VoiceState::Free && s.instrument == instrument && s.note == note) return i;
  }
  return -1;
}

bool VoicePool::heldNote(int32_t index, int32_t& instrument, int32_t& note) const {
  if (index < 0 || index >= voiceCount()) return false;
  const VoiceSlot& s = slots_[static_cast<size_t>(index)];
  if (s.state != VoiceState::Held) return false;
  instrument = s.instrument;
  note = s.note;
  return true;
}

int32_t VoicePool::firstOf(int32_t instrument) {
  scan_ = kScanIdle;
  if (active_ == 0) return -1;
  // The pool has a single scan position, so a second scan started inside a first one displaces it.
  // -1 makes nextOf begin at slot 0, while kScanIdle makes it answer -1.
  scan_ = -1;
  return nextOf(instrument);
}

int32_t VoicePool::nextOf(int32_t instrument) {
  if (scan_ == kScanIdle) return -1;
  for (int32_t i = scan_ + 1; i < voiceCount(); ++i) {
    const VoiceSlot& s = slots_[static_cast<size_t>(i)];
    if (s.state != VoiceState::Free && s.instrument == instrument) {
      scan_ = i;
      return i;
    }
  }
  scan_ = kScanIdle;
  return -1;
}

void VoicePool::reset() {
  for (VoiceSlot& s : slots_) {
    // Done before the slot is wiped, which drops the pointer to the owner. Free slots still carry
    // that pointer, so their last owners are cleared too.
    if (s.owner) s.owner->voiceCounters() = VoiceCounters{};
    s = VoiceSlot{};
  }
  scan_ = kScanIdle;
  active_ = 0;
  held_ = 0;
}
