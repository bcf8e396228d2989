/*
 * Defines the oscillator's parameter lists and feeds their current values into the mix of its two
 * waves. buildTable describes the rows when it is the one to fill the table and then mixes once.
 * Later parameter changes reach the same mix through changed.
 */
#include "engine/oscillators/WavetableOscillator.h"

#include <algorithm>

#include "engine/oscillators/WaveformRecipes.h"
#include "modules/TypeTag.h"

// Items have no separators: each name is padded with spaces to its fixed width, and its place in
// the string is its Waveform number.
const char WavetableOscillator::kWaveList[] =
    "Sine    TriangleSawtoothSquare1 Square2 Square3 Organ1  Organ2  Organ3  Spectra1Spectra2"
    "Spectra3Spectra4RichSaw1RichSaw2RichSaw3RichSaw4SawSpec1SawSpec2VintSaw1VintSaw2VintSaw3"
    "SawBass1SawBass2SawBass3SawBass4SawBass5SawBass6SawBass7SawBass8";
const char WavetableOscillator::kRangeList[] = "32\"16\" 8\" 4\" 2\"";

namespace {
constexpr int32_t kWaveItemWidth = 8;
constexpr int32_t kRangeItemWidth = 3;
// The header declares the lists without a size, so sizeof works only after the definitions above;
// minus 1 leaves out the terminating zero.
static_assert(sizeof WavetableOscillator::kWaveList - 1 ==
                  WaveSource::kWaveformCount * kWaveItemWidth,
              "30 waveform names of 8 characters");
static_assert(sizeof WavetableOscillator::kRangeList - 1 == 5 * kRangeItemWidth,
              "five footages of 3 characters");
}  // namespace

void WavetableOscillator::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  // Only the call for which adoptTable answers true describes the rows; either way the mix below
  // runs.
  if (adoptTable(tableCell, instrumentCount, kParamCount)) {
    ParamDesc* row = table_->row(0);
    // clang-format off
    table_->defineVersion(300);
    row[kWave1]  .defineList   ("Wave 1", "", 0, 29, kWaveItemWidth, kSawtooth, kWaveList);
    row[kRange1] .defineList   ("Range 1", "", -2, 2, kRangeItemWidth, 0, kRangeList);
    row[kWave2]  .defineList   ("Wave 2", "", 0, 29, kWaveItemWidth, kSquare1, kWaveList);
    row[kRange2] .defineList   ("Range 2", "", -2, 2, kRangeItemWidth, 0, kRangeList);
    row[kBalance].defineNumeric("Balance", "0..100", 0.0f, 0, 100, 0, 50, 0);
    // clang-format on
    table_->finalize();
  }
  changed(0, -1);
}

void WavetableOscillator::changed(int32_t instrument, int32_t) {
  if (!table_) return;
  // The weight passed is that of Wave 1, so a Balance of 30 gives 0.7.
  mixTables(instrument, value(instrument, kWave1), value(instrument, kRange1),
            1.0f - normalized(instrument, kBalance), value(instrument, kWave2),
            value(instrument, kRange2));
}

uint32_t WavetableOscillator::typeTag() const {
  return ::typeTag("TM01");
}

void WavetableOscillator::buildWaveforms() {
  if (WaveformSet* set = buildingSet()) WaveformRecipes::addAll(*set);
}

int32_t WavetableOscillator::lowerRange(int32_t instrument) const {
  // Lower numbers are lower octaves: 16' (-1) with 4' (1) gives -1.
  return std::min(value(instrument, kRange1), value(instrument, kRange2));
}
