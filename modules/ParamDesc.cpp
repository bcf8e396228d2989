/*
 * Holds one parameter as an integer step within a range and derives from it the forms that readers
 * want: 0..1 position, real number, pitch ratio, gain and on/off. A define function sets kind,
 * range and default; later setters limit the new value, store it and call update, which recomputes
 * the derived forms. Any new path that changes the value, range, scale or curve has to end in
 * update as well, or readers get old figures. Lists keep their items in one fixed-width string and
 * reuse the decimals field as the item width.
 */
#include "modules/ParamDesc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kSemitone = 1.0594631;
constexpr double kDecibelStep = 1.023373891996775;  // 0.2 dB; 30 steps double the amplitude
// Near zero the curve formulas divide by almost nothing, so such curves are treated as straight.
constexpr float kLinearCurveLimit = 0.01f;
// Each item takes four characters, so item v starts at 4 * v and reads 2^v: item 4, at offset 16,
// is 16.
constexpr const char* kRatioItems = "  1   2   4   8   16  32  64 128 256 5121024";
constexpr const char* kOnOffItems = "OffOn ";

bool isCurved(float curve) {
  return curve > kLinearCurveLimit || curve < -kLinearCurveLimit;
}

}  // namespace

ParamDesc::ParamDesc() {
  update();
}

ParamDesc::ParamDesc(const ParamDesc& other) {
  copyFrom(other);
}

ParamDesc& ParamDesc::operator=(const ParamDesc& other) {
  // Copying onto itself would discard floats_ before reading it.
  if (this != &other) copyFrom(other);
  return *this;
}

ParamDesc::~ParamDesc() = default;

void ParamDesc::copyFrom(const ParamDesc& other) {
  info_ = other.info_;
  curve_ = other.curve_;
  name_ = other.name_;
  unit_ = other.unit_;
  min_.store(other.min());
  max_.store(other.max());
  defaultValue_.store(other.defaultValue());
  alternativeLists_ = other.alternativeLists_;
  decimals_ = other.decimals_;
  displayWidth_ = other.displayWidth_;
  scale_ = other.scale_;
  flags_ = other.flags_;
  value_.store(other.value());
  data_ = other.data_;
  floatCount_ = other.floatCount_;
  // Atomics cannot be copied as a block, so a new array is made and filled one by one; no other
  // thread may use this object meanwhile.
  floats_.reset();
  if (floatCount_ > 0) {
    floats_ = std::make_unique<std::atomic<float>[]>(floatCount_);
    for (int32_t i = 0; i < floatCount_; ++i) floats_[i].store(other.floats_[i].load());
  }
  update();
}

void ParamDesc::setDecimals(int32_t decimals) {
  decimals_ = decimals;
  info_.decimals = decimals;
  // Only numeric kinds read the scale; a float array's "decimals" is its float count, so the
  // power is capped to stay a representable integer.
  const double power = std::pow(10.0, std::min(decimals, 9)) + 0.5;
  scale_ = static_cast<int32_t>(power);
}

void ParamDesc::define(ParamKind kind, const char* name, const char* unit, int32_t min, int32_t max,
                       int32_t decimals, int32_t defaultValue) {
  info_.kind = static_cast<int32_t>(kind);
  name_ = name;
  unit_ = unit ? unit : "";
  min_.store(min);
  max_.store(max);
  info_.min = min;
  info_.max = max;
  setDecimals(decimals);
  // If max lies below min, both limits become min, since std::clamp needs ordered limits.
  const int32_t clamped = std::clamp(defaultValue, min, std::max(min, max));
  defaultValue_.store(clamped);
  info_.defaultValue = clamped;
  value_.store(clamped);
  update();
}

void ParamDesc::defineNumeric(const char* name, const char* unit, float curve, int32_t min,
                              int32_t max, int32_t decimals, int32_t defaultValue,
                              int32_t displayWidth) {
  // Set before define, whose update already computes the position with this curve.
  curve_ = curve;
  displayWidth_ = displayWidth;
  info_.listText = nullptr;
  define(ParamKind::Numeric, name, unit, min, max, decimals, defaultValue);
}

void ParamDesc::defineList(const char* name, const char* unit, int32_t min, int32_t max,
                           int32_t itemWidth, int32_t defaultValue, const char* listText,
                           const char* const* alternativeLists) {
  if (!listText) return;
  info_.listText = listText;
  alternativeLists_ = alternativeLists;
  define(ParamKind::List, name, unit, min, max, itemWidth, defaultValue);
}

void ParamDesc::defineRatioList(const char* name) {
  defineList(name, ":1", 0, 10, 4, 0, kRatioItems, nullptr);
}

void ParamDesc::defineMidiChannel(const char* name, int32_t min, int32_t max,
                                  int32_t defaultValue) {
  info_.listText = nullptr;
  define(ParamKind::MidiChannel, name, "", min, max, 0, defaultValue);
}

void ParamDesc::defineNote(const char* name, int32_t min, int32_t max, int32_t decimals,
                           int32_t defaultValue) {
  info_.listText = nullptr;
  setFlags(ParamFlags::kNoteNames);
  define(ParamKind::Note, name, "", min, max, decimals, defaultValue);
}

void ParamDesc::defineDecibel(const char* name, int32_t lowestDb, int32_t highestDb,
                              int32_t defaultValue) {
  curve_ = 0.0f;
  info_.listText = nullptr;
  setFlags(ParamFlags::kMinusInfinityAtMin);
  clearFlags(ParamFlags::kInfinityAtMax);
  // Five steps make one dB, and one extra step below the lowest stands for silence: -60..6 dB
  // becomes -301..30. The default is in steps too, not in dB.
  define(ParamKind::Decibel, name, "dB", lowestDb * 5 - 1, highestDb * 5, 0, defaultValue);
}

void ParamDesc::defineOnOff(const char* name, int32_t defaultValue) {
  info_.listText = kOnOffItems;
  define(ParamKind::OnOff, name, "", 0, 1, 3, defaultValue);
}

void ParamDesc::defineText(const char* name, bool fileNameOnly, bool noExtension,
                           const char* defaultText) {
  fileNameOnly ? setFlags(ParamFlags::kFileNameOnly) : clearFlags(ParamFlags::kFileNameOnly);
  noExtension ? setFlags(ParamFlags::kNoExtension) : clearFlags(ParamFlags::kNoExtension);
  info_.listText = defaultText;
  define(ParamKind::Text, name, "", 0, 0, 0, 0);
  // Has to follow define, because setText looks at the kind to decide what to do.
  setText(defaultText ? defaultText : "");
}

void ParamDesc::defineFloatArray(const char* name, int32_t count) {
  info_.listText = nullptr;
  floatCount_ = std::max(count, 0);
  floats_ = floatCount_ > 0 ? std::make_unique<std::atomic<float>[]>(floatCount_) : nullptr;
  for (int32_t i = 0; i < floatCount_; ++i) floats_[i].store(0.0f);
  define(ParamKind::FloatArray, name, "", 0, 0, count, 0);
}

void ParamDesc::definePan(const char* name) {
  curve_ = 0.0f;
  info_.listText = nullptr;
  // Two decimals turn -100..100 into a real value of -1..1.
  define(ParamKind::Pan, name, "", -100, 100, 2, 0);
}

// The inverse of the bend in setNormalized; both ends stay at 0 and 1. With curve 2, the middle of
// the range, t = 0.5, lies at log(1 + 0.5 * 6.389) / 2, about 0.72. An empty range takes
// emptyRange for t.
float ParamDesc::positionOf(int32_t value, int32_t min, int32_t max, float emptyRange) const {
  const double t =
      max > min ? static_cast<double>(value - min) / static_cast<double>(max - min) : emptyRange;
  if (!isCurved(curve_)) return static_cast<float>(t);
  const double c = curve_;
  return static_cast<float>(std::log(1.0 + t * (std::exp(c) - 1.0)) / c);
}

void ParamDesc::update() {
  const int32_t v = value();
  valueMirror_.store(v, std::memory_order_relaxed);
  normalized_.store(positionOf(v, min(), max(), 0.0f), std::memory_order_relaxed);
  const float real = scale_ > 0 ? static_cast<float>(v) / static_cast<float>(scale_) : 0.0f;
  realValue_.store(real, std::memory_order_relaxed);
  // 12 semitones give about 2; the limit keeps huge values from overflowing the float.
  semitoneRatio_.store(real < 1024.0f ? static_cast<float>(std::pow(kSemitone, real)) : 0.0f,
                       std::memory_order_relaxed);
  // The lowest step is exact silence, not a very small gain; step 0 gives 1 and step 30 about 2.
  const bool audible = kind() == ParamKind::Decibel && v != min();
  decibelGain_.store(audible ? static_cast<float>(std::pow(kDecibelStep, v)) : 0.0f,
                     std::memory_order_relaxed);
  isOn_.store(v != 0, std::memory_order_relaxed);
}

void ParamDesc::setNormalized(float position) {
  // NaN would pass through std::clamp, and casting it to an integer is undefined, so it counts as
  // 0.
  double x = std::isnan(position) ? 0.0 : std::clamp(static_cast<double>(position), 0.0, 1.0);
  if (isCurved(curve_)) {
    const double c = curve_;
    x = (std::exp(c * x) - 1.0) / (std::exp(c) - 1.0);
  }
  const int32_t lo = min(), hi = max();
  int32_t v = lo;
  if (lo < hi) {
    // A magnitude within 0.1 below a whole step counts as that step, on both sides of zero.
    double y = lo + x * (static_cast<double>(hi) - lo) + 0.1;
    // The cast cuts towards zero, so a negative y needs its offset on the other side: position
    // 0.25 in a straight -100..100 gives -49.9, then -50.1, then -50.
    if (y < 0) y -= 0.2;
    v = std::clamp(static_cast<int32_t>(y), lo, hi);
  }
  value_.store(v, std::memory_order_relaxed);
  update();
}

void ParamDesc::setValue(int32_t v) {
  const int32_t lo = min();
  value_.store(std::clamp(v, lo, std::max(lo, max())), std::memory_order_relaxed);
  update();
}

// Keeps value and default inside the new range. The position changes even if the value does not: 5
// in a straight 0..10 lies at 0.5, and at 0.25 once the maximum is 20.
void ParamDesc::setMaximum(int32_t newMax) {
  if (newMax < min()) return;
  max_.store(newMax);
  info_.max = newMax;
  if (value() > newMax) value_.store(newMax);
  if (defaultValue() > newMax) {
    defaultValue_.store(newMax);
    info_.defaultValue = newMax;
  }
  update();
}

// Looks at the first match only and accepts it just where an item begins. In kRatioItems with
// width 4, "  16" at offset 16 selects item 4, while a bare "16" is found at offset 18 and
// refused.
bool ParamDesc::selectInList(const char* list, const char* text) {
  const char* found = std::strstr(list, text);
  if (!found || decimals_ <= 0) return false;
  const ptrdiff_t offset = found - list;
  if (offset % decimals_ != 0) return false;
  setValue(min() + static_cast<int32_t>(offset / decimals_));
  return true;
}

// When nothing matches, a parameter without alternative lists returns to its default, while one
// with them keeps its value. The alternatives must end in a null pointer and keep the main list's
// item width and order.
void ParamDesc::selectByText(const char* text) {
  if (kind() == ParamKind::None || !text || !info_.listText) return;
  if (selectInList(info_.listText, text)) return;
  if (!alternativeLists_) {
    setValue(defaultValue());
    return;
  }
  for (const char* const* list = alternativeLists_; *list; ++list)
    if (selectInList(*list, text)) return;
}

void ParamDesc::setText(const char* text) {
  if (kind() == ParamKind::List) {
    selectByText(text);
  } else if (kind() == ParamKind::Text) {
    data_.assign(text ? text : "", text ? strnlen(text, kMaxTextLength) : 0);
  }
}

void ParamDesc::text(char* out, size_t capacity) const {
  if (!out || capacity == 0) return;
  const size_t length = kind() == ParamKind::Text ? std::min(data_.size(), capacity - 1) : 0;
  std::memcpy(out, data_.data(), length);
  out[length] = '\0';
}

void ParamDesc::itemText(char* out, size_t capacity) const {
  if (!out || capacity == 0) return;
  out[0] = '\0';
  if (kind() != ParamKind::List || !info_.listText || decimals_ <= 0) return;
  const size_t width = std::min(static_cast<size_t>(decimals_), capacity - 1);
  const size_t listLength = std::strlen(info_.listText);
  const size_t start = static_cast<size_t>(value() - min()) * static_cast<size_t>(decimals_);
  // Stops at the end of the list, so a value past the last item yields an empty text.
  const size_t available = start < listLength ? std::min(width, listLength - start) : 0;
  std::memcpy(out, info_.listText + start, available);
  out[available] = '\0';
}

float ParamDesc::floatAt(int32_t index) const {
  if (floatCount_ == 0) return 0.0f;
  return floats_[std::clamp(index, 0, floatCount_ - 1)].load(std::memory_order_relaxed);
}

void ParamDesc::setFloatAt(int32_t index, float v) {
  if (floatCount_ == 0) return;
  floats_[std::clamp(index, 0, floatCount_ - 1)].store(v, std::memory_order_relaxed);
}

void ParamDesc::reset() {
  value_.store(defaultValue(), std::memory_order_relaxed);
  // Text keeps its default in listText, the field that holds the item string for lists.
  if (kind() == ParamKind::Text) setText(info_.listText ? info_.listText : "");
  for (int32_t i = 0; i < floatCount_; ++i) floats_[i].store(0.0f, std::memory_order_relaxed);
  update();
}

float ParamDesc::normalizedDefault() const {
  // An empty range passes 0.5 here, where update passes 0.
  return positionOf(info_.defaultValue, info_.min, info_.max, 0.5f);
}

ParamInfo ParamDesc::info() const {
  ParamInfo result = info_;
  // curve_ is kept outside info_, so it is filled in only on the way out.
  result.curve = curve_;
  return result;
}
