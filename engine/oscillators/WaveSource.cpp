#include "engine/oscillators/WaveSource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <typeindex>
#include <typeinfo>

#include "engine/oscillators/WaveformStore.h"

namespace {

constexpr int32_t kLowestLookupNote = 12;
constexpr int32_t kHighestLookupNote = 115;
constexpr int32_t kSemitonesPerOctave = 12;
constexpr int32_t kMaxRangeDistance = WaveSource::kHighestRange - WaveSource::kLowestRange;
constexpr uint64_t kRequestPresent = uint64_t{1} << 63;

// The note map: mixed band of every note.
struct NoteMap {
  int8_t band[WaveSource::kNoteCount];
  NoteMap() {
    for (int32_t note = 0; note < WaveSource::kNoteCount; ++note)
      band[note] = static_cast<int8_t>(WaveformSet::bandOfNote(note));
  }
};
const NoteMap kNoteMap;

// One mixed band: highWeight x high[(i x ratio) mod 1024] + lowWeight x low[i], then its guard
// sample (MixedTables). Equal ranges (ratio 1, the usual case) read both waves in step, in a
// loop the compiler vectorizes; the products and sums are the same either way.
void mixBand(float* mixed, const float* high, const float* low, float highWeight, float lowWeight,
             int32_t ratio) {
  if (ratio == 1) {
    for (int32_t i = 0; i < WaveSource::kTableSize; ++i)
      mixed[i] = highWeight * high[i] + lowWeight * low[i];
  } else {
    for (int32_t i = 0; i < WaveSource::kTableSize; ++i)
      mixed[i] = highWeight * high[(i * ratio) & WaveformSet::kTableMask] + lowWeight * low[i];
  }
  mixed[WaveSource::kTableSize] = mixed[0];
}

}  // namespace

WaveSource::WaveSource() = default;

WaveSource::~WaveSource() = default;

void WaveSource::setSampleRate(float rate) {
  ModuleBase::setSampleRate(rate);
  if (!attached_.load() || rate == tableSampleRate_.load()) return;
  useWaveformsFor(rate);
  changed(0, -1);
}

void WaveSource::attach(bool build) {
  if (!(sampleRate_ > WaveformSet::kMinimumBuildRate))
    ModuleBase::setSampleRate(kDefaultSampleRate);
  buildFlag_ = build;
  useWaveformsFor(sampleRate_);
  attached_.store(true);
  // The tables just taken are heard only after a re-mix.
  changed(0, -1);
}

// Takes the cached set of the rate (building it when there is none) and exchanges it while no
// mixer runs; the old set is let go afterwards, on this thread. A rate at or below the build
// limit keeps the set in use.
void WaveSource::useWaveformsFor(float rate) {
  std::shared_ptr<const WaveformSet> next;
  if (rate > WaveformSet::kMinimumBuildRate) {
    next = WaveformStore::acquire(std::type_index(typeid(*this)), rate, [this](WaveformSet& set) {
      building_ = &set;
      buildWaveforms();
      building_ = nullptr;
    });
  }
  while (mixing_.exchange(true)) std::this_thread::yield();
  if (next) waveforms_.swap(next);
  tableSampleRate_.store(rate);
  mixing_.store(false);
}

bool WaveSource::tableFor(int32_t instrument, int32_t note, const float** table,
                          float* octaveFactor) const {
  int32_t band = 0;
  float factor = 1.0f;
  if (!bandFor(instrument, note, &band, &factor)) return false;
  if (table) *table = mixed_.publishedBand(band);
  if (octaveFactor) *octaveFactor = factor;
  return true;
}

bool WaveSource::bandFor(int32_t instrument, int32_t note, int32_t* band,
                         float* octaveFactor) const {
  if (!attached_.load() || !table_) return false;
  const int32_t lowRange = std::clamp(lowerRange(instrument), kLowestRange, kHighestRange);
  const int32_t lookupNote =
      std::clamp(note + kSemitonesPerOctave * lowRange, kLowestLookupNote, kHighestLookupNote);
  if (band) *band = noteBand(lookupNote);
  if (octaveFactor) *octaveFactor = std::ldexp(1.0f, lowRange);
  return true;
}

int32_t WaveSource::noteBand(int32_t note) {
  return kNoteMap.band[std::clamp(note, 0, kNoteCount - 1)];
}

void WaveSource::addPartial(int32_t wave, int32_t harmonic, float amplitude, bool reciprocal) {
  if (building_) building_->addPartial(wave, harmonic, amplitude, reciprocal);
}

uint64_t WaveSource::pack(const MixRequest& request) {
  uint32_t weightBits = 0;
  std::memcpy(&weightBits, &request.weightA, sizeof weightBits);
  return kRequestPresent | uint64_t{weightBits} | uint64_t(request.waveA) << 32 |
         uint64_t(request.rangeA - kLowestRange) << 40 | uint64_t(request.waveB) << 44 |
         uint64_t(request.rangeB - kLowestRange) << 52;
}

WaveSource::MixRequest WaveSource::unpack(uint64_t word) {
  MixRequest request;
  const uint32_t weightBits = static_cast<uint32_t>(word);
  std::memcpy(&request.weightA, &weightBits, sizeof weightBits);
  request.waveA = static_cast<int32_t>(word >> 32 & 0xFF);
  request.rangeA = static_cast<int32_t>(word >> 40 & 0xF) + kLowestRange;
  request.waveB = static_cast<int32_t>(word >> 44 & 0xFF);
  request.rangeB = static_cast<int32_t>(word >> 52 & 0xF) + kLowestRange;
  return request;
}

void WaveSource::mixTables(int32_t /*instrument*/, int32_t waveA, int32_t rangeA, float weightA,
                           int32_t waveB, int32_t rangeB) {
  if (!attached_.load()) return;
  MixRequest request;
  request.waveA = std::clamp(waveA, 0, kWaveformCount - 1);
  request.rangeA = std::clamp(rangeA, kLowestRange, kHighestRange);
  request.waveB = std::clamp(waveB, 0, kWaveformCount - 1);
  request.rangeB = std::clamp(rangeB, kLowestRange, kHighestRange);
  request.weightA = weightA >= 0.0f ? std::min(weightA, 1.0f) : 0.0f;  // NaN counts as 0
  pendingMix_.store(pack(request));
  drainMixes();
}

// One mixer at a time, without a lock that the audio thread could wait for: a caller that finds
// another mixer at work leaves its request behind, and that mixer performs the latest request
// before it lets go.
void WaveSource::drainMixes() {
  while (pendingMix_.load() != 0) {
    if (mixing_.exchange(true)) return;
    for (uint64_t word; (word = pendingMix_.exchange(0)) != 0;) mixNow(unpack(word));
    mixing_.store(false);
  }
}

// One cycle of a mixed table holds one cycle of the lower wave and 2^d cycles of the upper wave,
// d octaves above it; each is taken from the band that is limited for the octave it sounds in.
void WaveSource::mixNow(const MixRequest& request) {
  const WaveformSet* set = waveforms_.get();
  if (!set) return;
  const bool firstIsLower = request.rangeA <= request.rangeB;
  const int32_t lowWave = firstIsLower ? request.waveA : request.waveB;
  const int32_t highWave = firstIsLower ? request.waveB : request.waveA;
  const float lowWeight = firstIsLower ? request.weightA : 1.0f - request.weightA;
  const float highWeight = firstIsLower ? 1.0f - request.weightA : request.weightA;
  const int32_t distance =
      std::clamp(std::abs(request.rangeB - request.rangeA), 0, kMaxRangeDistance);
  const int32_t ratio = 1 << distance;
  const int32_t shift = kSemitonesPerOctave * distance;

  float* out = mixed_.beginWrite();
  for (int32_t band = 0; band < kBandCount; ++band) {
    const int32_t note = WaveformSet::bandNote(band);
    const float* low = set->table(WaveformSet::bandOfNote(note), lowWave);
    const float* high = set->table(WaveformSet::bandOfNote(note + shift), highWave);
    mixBand(out + band * MixedTables::kBandStride, high, low, highWeight, lowWeight, ratio);
  }
  mixed_.publish();
}
