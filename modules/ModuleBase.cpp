/*
 * Carries parameter access, note state, buffers and time conversion for modules that share one
 * ParamTable. A setter writes to the table, then goes through changed, which calls
 * parameterChanged only for a ready module and the instrument it last played. startNote fixes the
 * row, buses and the key and velocity factors that the pitch and scaling helpers read afterwards.
 * Rate and tempo changes run refresh, which calls activate again and then announces -1 for all
 * parameters. adoptTable has to come first: without a valid table, value setters do nothing and
 * getters return neutral results.
 */
#include "modules/ModuleBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Beats of note values -12..26: dotted, plain and triplet from 16 bars down, then 1/64 and
// eight odd lengths.
constexpr float kNoteLengths[] = {
    96.0f,   64.0f,   42.6666f, 48.0f,   32.0f,   21.3333f, 24.0f,   16.0f,   10.6666f, 12.0f,
    8.0f,    5.3333f, 6.0f,     4.0f,    2.6666f, 3.0f,     2.0f,    1.3333f, 1.5f,     1.0f,
    0.6666f, 0.75f,   0.5f,     0.3333f, 0.375f,  0.25f,    0.1666f, 0.1875f, 0.125f,   0.0833f,
    0.0625f, 1.25f,   1.75f,    2.25f,   2.5f,    2.75f,    3.25f,   3.5f,    3.75f};
constexpr int32_t kFirstNoteLength = -12;
constexpr int32_t kNoteLengthCount = sizeof kNoteLengths / sizeof kNoteLengths[0];
static_assert(kNoteLengthCount == 39, "note values -12..26");

constexpr float kFourOver127 = 0.031496f;
constexpr float kKeyFactorScale = 1.0f / 96.0f;
constexpr float kVelocityLimit = 1e9f;

// A fast 2^x for x in -2..2.
float fastPowerOfTwo(float x) {
  // The cubic by itself gives about 2^(x/4); startNote raises it to the fourth power to reach 2^x.
  // At x = 2 it returns about 1.416, whose fourth power is about 4.02.
  return ((0.000837907344980747f * x + 0.0155045803798573f) * x + 0.173804692740267f) * x + 1.0f;
}

}  // namespace

ModuleBase::ModuleBase() {
  std::fill(std::begin(instrumentEnabled_), std::end(instrumentEnabled_), true);
}

ModuleBase::~ModuleBase() {
  // Only the instance that created the table deletes it, so it must outlive the modules that
  // adopted the same table.
  if (ownsTable_) {
    delete table_;
    table_ = nullptr;
  }
}

void ModuleBase::resetParameters() {
  if (!table_) return;
  for (int32_t i = 0; i < table_->setCount(); ++i) {
    table_->resetCopy(i);
    changed(i, -1);
  }
}

void ModuleBase::buildTable(ParamTable**, int32_t) {}

void ModuleBase::buildTable(ParamTable**) {}

// The first module of a kind finds the cell empty and creates the table; later ones take the same
// pointer. A finalized table returns false, so its rows are not defined twice.
bool ModuleBase::adoptTable(ParamTable** tableCell, int32_t setCount, int32_t paramCount) {
  if (!tableCell) return false;
  if (!*tableCell) {
    *tableCell = new ParamTable(typeTag(), setCount, paramCount);
    ownsTable_ = true;
  }
  table_ = *tableCell;
  return table_->isValid() && !table_->isFinalized();
}

void ModuleBase::setNormalized(int32_t instrument, int32_t index, float position) {
  if (!table_ || !table_->isValid()) return;
  table_->at(instrument, index).setNormalized(position);
  changed(instrument, index);
}

float ModuleBase::normalized(int32_t instrument, int32_t index) const {
  return table_ && table_->isValid() ? table_->at(instrument, index).normalized() : 0.0f;
}

void ModuleBase::setValue(int32_t instrument, int32_t index, int32_t v) {
  if (!table_ || !table_->isValid()) return;
  table_->at(instrument, index).setValue(v);
  changed(instrument, index);
}

// Sends no changed call, although a lower maximum can pull the current value down with it.
void ModuleBase::setMaximum(int32_t instrument, int32_t index, int32_t max) {
  if (table_ && table_->isValid()) table_->at(instrument, index).setMaximum(max);
}

float ModuleBase::realValue(int32_t instrument, int32_t index) const {
  return table_ && table_->isValid() ? table_->at(instrument, index).realValue() : 0.0f;
}

int32_t ModuleBase::value(int32_t instrument, int32_t index) const {
  return table_ && table_->isValid() ? table_->at(instrument, index).value() : 0;
}

float ModuleBase::normalizedDefault(int32_t instrument, int32_t index) const {
  return table_ && table_->isValid() ? table_->at(instrument, index).normalizedDefault() : 0.0f;
}

float ModuleBase::decibelGain(int32_t instrument, int32_t index) const {
  return table_ && table_->isValid() ? table_->at(instrument, index).decibelGain() : 0.0f;
}

void ModuleBase::setText(int32_t instrument, int32_t index, const char* text) {
  if (!table_ || !table_->isValid()) return;
  table_->at(instrument, index).setText(text);
  changed(instrument, index);
}

void ModuleBase::text(int32_t instrument, int32_t index, char* out, size_t capacity) const {
  if (!out || capacity == 0) return;
  if (table_ && table_->isValid())
    table_->at(instrument, index).text(out, capacity);
  else
    out[0] = '\0';
}

void ModuleBase::unit(int32_t instrument, int32_t index, char* out) const {
  if (!out) return;
  if (table_)
    table_->unit(instrument, index, out);
  else
    out[0] = '\0';
}

void ModuleBase::formatValue(int32_t instrument, int32_t index, char* out, int length) {
  if (table_ && table_->isValid()) table_->at(instrument, index).formatValue(out, length);
}

void ModuleBase::name(int32_t instrument, int32_t index, char* out) const {
  if (!out) return;
  if (table_)
    table_->name(instrument, index, out);
  else
    out[0] = '\0';
}

const char* ModuleBase::namePtr(int32_t instrument, int32_t index) const {
  return table_ ? table_->namePtr(instrument, index) : "";
}

void ModuleBase::info(int32_t instrument, int32_t index, ParamInfo& out) const {
  out = table_ && table_->isValid() ? table_->at(instrument, index).info() : ParamInfo{};
}

// Passes on the 0..1 position, not the value, so the two ranges may differ: 50 in a straight
// 0..100 becomes 500 in a straight 0..1000.
void ModuleBase::forwardParameter(int32_t instrument, int32_t filter, int32_t index,
                                  ModuleBase* target, int32_t targetIndex) {
  if (target && (filter == -1 || filter == index || index == -1))
    target->setNormalized(instrument, targetIndex, normalized(instrument, index));
}

void ModuleBase::setLocked(bool locked) {
  if (table_) table_->setLocked(locked);
}

// currentInstrument_ is -1 until the first note, so edits to an instrument before then reach the
// table but not parameterChanged.
void ModuleBase::changed(int32_t instrument, int32_t index) {
  if (ready_ && instrument == currentInstrument_) parameterChanged(index);
}

void ModuleBase::noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool) {
  startNote(instrument, event, stolen);
}

void ModuleBase::startNote(int32_t instrument, const NoteEvent& event, bool) {
  // Cleared first, so that a missing or invalid table leaves no row of an earlier note behind;
  // pitchNote tests for this null.
  currentRow_ = nullptr;
  instrument = std::clamp(instrument, 0, kMaxInstruments - 1);
  if (!table_ || !table_->isValid()) return;
  currentInstrument_ = instrument;
  noteEvent_ = event;
  keyFactor_ = static_cast<float>(event.note - referenceNote_) * kKeyFactorScale;
  // Velocity 0..127 maps to x = -2..2, giving factors of about 0.25 at 0, 1.01 at 64 and 4.02 at
  // 127.
  const float factor = fastPowerOfTwo(static_cast<float>(event.velocity) * kFourOver127 - 2.0f);
  velocityFactor_ = factor * factor * factor * factor;
  currentRow_ = table_->row(instrument);
  std::copy(std::begin(instrumentBuses_[instrument]), std::end(instrumentBuses_[instrument]),
            currentBuses_);
  // Equal pointers mean one buffer serves both sides; two null buses count as mono too.
  outputMono_ = currentBuses_[0] == currentBuses_[1];
  std::fill(std::begin(modulationInputs_), std::end(modulationInputs_), 0.0f);
  playing_ = true;
}

void ModuleBase::noteOff(int32_t, const NoteEvent&) {
  // The row and instrument stay set, so parameter changes still reach the module after the key is
  // released.
  playing_ = false;
}

void ModuleBase::enableInstrument(int32_t instrument) {
  if (instrument >= 0 && instrument < kMaxInstruments) instrumentEnabled_[instrument] = true;
}

void ModuleBase::disableInstrument(int32_t instrument) {
  if (instrument >= 0 && instrument < kMaxInstruments) instrumentEnabled_[instrument] = false;
}

bool ModuleBase::isInstrumentEnabled(int32_t instrument) const {
  return instrument >= 0 && instrument < kMaxInstruments && instrumentEnabled_[instrument];
}

void ModuleBase::setSampleRate(float rate) {
  sampleRate_ = rate;
  samplePeriod_ = 1.0f / rate;
  twoSamplePeriods_ = 2.0f / rate;
  refresh();
}

void ModuleBase::setTempo(float beatsPerMinute) {
  // Written as a negation so that NaN is refused as well; the former tempo stays.
  if (!(beatsPerMinute > 10.0f)) return;
  tempo_ = beatsPerMinute;
  beatTime_ = 1.0f / beatsPerMinute;
  refresh();
}

void ModuleBase::setReferenceNote(int32_t note) {
  referenceNote_ = std::clamp(note, 24, 96);
}

// Twelve notes above the reference give a key factor of 12 / 96 = 0.125, and times 8 that is 1, so
// an amount of 1 doubles x.
void ModuleBase::applyKeyTracking(float& x, float amount) const {
  x *= std::exp2(amount * keyFactor_ * 8.0f);
}

// A positive amount multiplies and a negative one divides by the same figure, so the two mirror
// each other: with a factor of 4, amounts of 0.5 and -0.5 give x * 2.5 and x / 2.5.
void ModuleBase::applyVelocity(float& x, float amount) const {
  const float d = (velocityFactor_ - 1.0f) * amount;
  if (amount > 0.0f) {
    x *= 1.0f + d;
  } else {
    const float divisor = 1.0f - d;
    x = divisor == 0.0f ? kVelocityLimit : x / divisor;
  }
  x = std::clamp(x, 0.0f, kVelocityLimit);
}

void ModuleBase::setSharedBus(int32_t bus, float* buffer) {
  sharedBuses_[clampBus(bus)] = buffer;
  sharedMono_ = sharedBuses_[1] == nullptr;
}

void ModuleBase::setInstrumentBus(int32_t instrument, int32_t bus, float* buffer) {
  if (instrument < 0 || instrument >= kMaxInstruments) return;
  bus = clampBus(bus);
  instrumentBuses_[instrument][bus] = buffer;
  // startNote copied the buses of the playing instrument, so the copy has to follow a change made
  // during the note.
  if (instrument == currentInstrument_) {
    currentBuses_[bus] = buffer;
    outputMono_ = currentBuses_[0] == currentBuses_[1];
  }
}

bool ModuleBase::activate() {
  ready_ = true;
  return true;
}

void ModuleBase::refresh() {
  activate();
  if (ready_) parameterChanged(-1);
}

float* ModuleBase::modulationInput(int32_t input) {
  return input >= 0 && input < kModulationInputs ? &modulationInputs_[input] : nullptr;
}

float ModuleBase::noteLength(int32_t i) {
  // Value -12 lands on slot 0 with 96 beats, value 7 on slot 19 with 1 beat.
  const int32_t slot = i - kFirstNoteLength;
  return slot >= 0 && slot < kNoteLengthCount ? kNoteLengths[slot] : 1.0f;
}

float ModuleBase::syncFrequency(int32_t i) const {
  return tempo_ / (noteLength(i) * 60.0f);
}

float ModuleBase::syncSeconds(int32_t i) const {
  // beatTime_ is in minutes per beat, hence the 60: one beat at tempo 120 lasts 60 / 120 = 0.5
  // seconds.
  return noteLength(i) * 60.0f * beatTime_;
}

float ModuleBase::syncSamples(int32_t i) const {
  return syncSeconds(i) * sampleRate_;
}

// With key tracking off, note 24 replaces the key, but octave and semitone still add to it. An
// octave counts the tuning's own number of notes: key 60, octave 1 and semitone -2 give 70 with
// twelve. The sum is not limited here; pitchFrequency clamps it.
int32_t ModuleBase::pitchNote(int32_t key, int32_t trackIndex, int32_t octaveIndex,
                              int32_t semitoneIndex) const {
  if (!tuning_) return 60;
  int32_t note = key;
  if (!currentRow_) return note;
  if (trackIndex >= 0 && !param(trackIndex).isOn()) note = 24;
  if (octaveIndex >= 0) note += tuning_->notesPerOctave() * param(octaveIndex).value();
  if (semitoneIndex >= 0) note += param(semitoneIndex).value();
  return note;
}

float ModuleBase::pitchFrequency(int32_t key, int32_t trackIndex, int32_t octaveIndex,
                                 int32_t semitoneIndex, int32_t centIndex) const {
  float note = static_cast<float>(pitchNote(key, trackIndex, octaveIndex, semitoneIndex));
  if (centIndex >= 0 && currentRow_) note += param(centIndex).realValue() * 0.01f;
  return frequencyOfNote(std::clamp(note, 0.0f, 127.0f));
}

float ModuleBase::frequencyOfNote(float note) const {
  return tuning_ ? tuning_->frequencyOfNote(note) : 440.0f;
}
