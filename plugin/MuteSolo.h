#pragma once
// The mute and solo bookkeeping of the instruments' "Mute" and "Solo" settings. Solo wins: while
// any instrument is soloed every other one is muted; the mutes the user had set come back when
// the last solo goes. It remembers how many instruments were soloed after the last change and
// the mutes saved before the first solo. User-interface thread.

#include <cstdint>

#include "settings/InstrumentSettings.h"

class MuteSolo {
 public:
  static constexpr int32_t kMaxInstruments = 32;

  MuteSolo(InstrumentSettings& settings, int32_t instrumentCount);

  // The instrument's "Solo" (soloChanged) or "Mute" setting changed: the others follow.
  void changed(int32_t instrument, bool soloChanged);
  // The remembered solo count from the settings as they stand (after a bank restore).
  void recount() { soloCount_ = soloed(); }

 private:
  bool isOn(int32_t instrument, int32_t which) const;
  void set(int32_t instrument, int32_t which, bool on);
  int32_t soloed() const;

  InstrumentSettings& settings_;
  const int32_t count_;
  int32_t soloCount_ = 0;
  bool savedMutes_[kMaxInstruments] = {};
};
