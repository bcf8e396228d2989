/*
 * Answers pitch lookups from a table of 129 frequencies, interpolating between neighbours.
 * buildTable has to come first: it sets frequencies_, which the lookup and the load steps test
 * before use. A changed path then runs loadTunFile, replaceNonFinite and findOctave in that order,
 * so the octave search compares finite numbers only.
 */
#include "settings/TuningModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "modules/TypeTag.h"
#include "settings/FileAccess.h"
#include "settings/TunFile.h"

namespace {

constexpr int32_t kOctaveReferenceNote = 60;
// With the search ending at 126, the largest octave that can be found has 126 - 60 = 66 notes.
constexpr int32_t kOctaveSearchEnd = 126;

}  // namespace

uint32_t TuningModule::typeTag() const {
  return ::typeTag("TUN0");
}

void TuningModule::buildTable(ParamTable** tableCell) {
  if (adoptTable(tableCell, 1, kParamCount)) {
    ParamDesc* row = table_->row(0);
    // clang-format off
    table_->defineVersion();
    row[kOnOff]      .defineOnOff     ("On/Off", 0);
    row[kFrequencies].defineFloatArray("Frequencies", kNoteCount);
    row[kTunFilePath].defineText      ("TUN-File Path", true, false, nullptr);
    row[kLoadCommand].defineText      ("Load Command ", false, false, nullptr);
    // clang-format on
    table_->finalize();
  }
  if (!table_ || !table_->isValid()) return;
  currentRow_ = table_->row(0);
  frequencies_ = &currentRow_[kFrequencies];
  for (int32_t note = 0; note < kNoteCount; ++note)
    frequencies_->setFloatAt(note, static_cast<float>(TunFile::equalTemperament(note)));
  currentRow_[kTunFilePath].setText(kEqualTemperamentName);
}

float TuningModule::frequency(float note) const {
  if (!frequencies_) return 0.0f;
  // std::clamp hands NaN back unchanged, and converting NaN to an integer is undefined.
  if (std::isnan(note)) note = 0.0f;
  // Clamping at 127 keeps i + 1 inside the table. The weight below uses the unclamped note, so
  // 60.5 gives the mean of entries 60 and 61, and 128 gives weight 1, which is entry 128.
  const int32_t i = static_cast<int32_t>(std::clamp(note, 0.0f, 127.0f));
  const float low = frequencies_->floatAt(i);
  const float high = frequencies_->floatAt(i + 1);
  return low + (high - low) * (note - static_cast<float>(i));
}

void TuningModule::changed(int32_t instrument, int32_t index) {
  ModuleBase::changed(instrument, index);
  if (!table_ || !table_->isValid() || instrument < 0 || instrument >= kMaxInstruments) return;
  ParamDesc* row = table_->row(instrument);
  if (index == -1 || index == kTunFilePath) {
    // The result is not consulted: even when a line fails, others may have changed the table, so
    // both following steps run regardless.
    loadTunFile(row[kTunFilePath].textValue().c_str());
    replaceNonFinite();
    findOctave();
  } else if (index == kLoadCommand && !row[kLoadCommand].textValue().empty()) {
    row[kTunFilePath].setText(row[kLoadCommand].textValue().c_str());
    // The nested call takes the first branch, so it goes no deeper, and the base class is notified
    // of the path too.
    changed(instrument, kTunFilePath);
  }
}

bool TuningModule::loadTunFile(const char* path) {
  if (!frequencies_ || !path || path[0] == '\0') return false;
  // The built-in temperament is a name, not a file.
  if (std::strcmp(path, kEqualTemperamentName) == 0) return true;
  // A path of 319 characters or more is refused by the opening like a missing file.
  FileAccess file;
  if (!file.openTextRead(path)) return true;
  bool allParsed = true;
  char line[FileAccess::kPathSize];
  while (file.readLine(line, FileAccess::kPathSize) >= 0) {
    int32_t note = 0;
    float hz = 0.0f;
    switch (TunFile::parseLine(line, note, hz)) {
      case TunFile::LineResult::NoteSet:
        frequencies_->setFloatAt(note, hz);
        break;
      case TunFile::LineResult::Failed:
        // Reading goes on after a bad line, so later notes still take effect.
        allParsed = false;
        break;
      case TunFile::LineResult::Ignored:
        break;
    }
  }
  file.close();
  return allParsed;
}

void TuningModule::replaceNonFinite() {
  if (!frequencies_) return;
  for (int32_t note = 0; note < kNoteCount; ++note)
    if (!std::isfinite(frequencies_->floatAt(note)))
      frequencies_->setFloatAt(note, static_cast<float>(TunFile::equalTemperament(note)));
}

void TuningModule::findOctave() {
  if (!frequencies_) return;
  const float reference = frequencies_->floatAt(kOctaveReferenceNote);
  // Starting from the reference itself, a note is taken only when it comes closer than that.
  // The result is published once, so the audio thread never sees an intermediate candidate.
  float closest = reference;
  int32_t found = 0;
  // In equal temperament note 60 is 261.63 Hz. Note 61 halved is 138.59, closer than the starting
  // distance, so found becomes 1; it grows up to note 72, whose half matches, and stays 12 because
  // note 73 is farther off.
  for (int32_t i = kOctaveReferenceNote + 1; i <= kOctaveSearchEnd; ++i) {
    const float distance = std::fabs(frequencies_->floatAt(i) * 0.5f - reference);
    if (distance < closest) {
      closest = distance;
      found = i - kOctaveReferenceNote;
    }
  }
  // If no note came closer, for instance with note 60 at 0 Hz, the previous count stays.
  if (found > 0) notesPerOctave_.store(found, std::memory_order_relaxed);
}
