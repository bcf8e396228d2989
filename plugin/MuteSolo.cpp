/*
 * Keeps the mute and solo settings consistent after either one changes. The changed instrument is
 * settled first, then the others follow from the new solo count. The previous count tells when a
 * solo phase begins or ends.
 */
#include "plugin/MuteSolo.h"

#include <algorithm>

MuteSolo::MuteSolo(InstrumentSettings& settings, int32_t instrumentCount)
    : settings_(settings), count_(std::clamp(instrumentCount, 0, kMaxInstruments)) {}

bool MuteSolo::isOn(int32_t instrument, int32_t which) const {
  return settings_.value(instrument, which) != 0;
}

void MuteSolo::set(int32_t instrument, int32_t which, bool on) {
  settings_.setValue(instrument, which, on ? 1 : 0);
}

int32_t MuteSolo::soloed() const {
  int32_t n = 0;
  for (int32_t i = 0; i < count_; ++i) n += isOn(i, InstrumentSettings::kSolo) ? 1 : 0;
  return n;
}

void MuteSolo::changed(int32_t instrument, bool soloChanged) {
  // Must run before any mute is written, or the solo's own mutes would be saved as the user's.
  if (soloCount_ == 0 && soloChanged)
    for (int32_t i = 0; i < count_; ++i) savedMutes_[i] = isOn(i, InstrumentSettings::kMute);
  if (soloChanged) {
    set(instrument, InstrumentSettings::kMute, !isOn(instrument, InstrumentSettings::kSolo));
  } else if (isOn(instrument, InstrumentSettings::kMute)) {
    set(instrument, InstrumentSettings::kSolo, false);
  } else if (soloed() > 0) {
    set(instrument, InstrumentSettings::kSolo, true);
  }

  const int32_t solos = soloed();
  if (solos > 0) {
    for (int32_t i = 0; i < count_; ++i)
      if (i != instrument) set(i, InstrumentSettings::kMute, !isOn(i, InstrumentSettings::kSolo));
  } else if (soloCount_ > 0) {
    // Muting the last soloed instrument ends the phase too, but its fresh mute is kept.
    for (int32_t i = 0; i < count_; ++i)
      if (soloChanged || i != instrument) set(i, InstrumentSettings::kMute, savedMutes_[i]);
  }
  soloCount_ = solos;
}
