#pragma once
// One module parameter: an integer value with range, decimals, curve and display kind, and the
// forms derived from it (real value, host position 0..1, semitone ratio, decibel gain, on flag).
//
// Numeric fields are atomic: the user-interface thread writes them while the audio thread reads
// the derived values of the current row, and neither may see a torn value.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "modules/ParamInfo.h"

class ParamDesc {
 public:
  ParamDesc();
  ParamDesc(const ParamDesc& other);
  ParamDesc& operator=(const ParamDesc& other);
  virtual ~ParamDesc();

  // Definitions, called on set 0 while a module kind builds its table. Each clamps the default
  // into the range, sets the value to it and updates the derived values.
  void defineNumeric(const char* name, const char* unit, float curve, int32_t min, int32_t max,
                     int32_t decimals, int32_t defaultValue, int32_t displayWidth);
  // `alternativeLists` is a null-terminated array of older item lists, or null.
  void defineList(const char* name, const char* unit, int32_t min, int32_t max, int32_t itemWidth,
                  int32_t defaultValue, const char* listText,
                  const char* const* alternativeLists = nullptr);
  void defineRatioList(const char* name);
  void defineMidiChannel(const char* name, int32_t min, int32_t max, int32_t defaultValue);
  void defineNote(const char* name, int32_t min, int32_t max, int32_t decimals,
                  int32_t defaultValue);
  // Levels in whole dB; the default in 0.2 dB steps. `min` (lowest*5-1) stands for silence.
  void defineDecibel(const char* name, int32_t lowestDb, int32_t highestDb, int32_t defaultValue);
  void defineOnOff(const char* name, int32_t defaultValue);
  void defineText(const char* name, bool fileNameOnly, bool noExtension, const char* defaultText);
  void defineFloatArray(const char* name, int32_t count);
  void definePan(const char* name);

  // Values. Every setter keeps `value` within min..max.
  void setNormalized(float position);  // 0..1 through the curve; NaN counts as 0
  void setValue(int32_t value);
  void setMaximum(int32_t max);         // ignored below `min`; lowers value and default
  void selectByText(const char* text);  // List: the item with that text (alternatives searched)
  void setText(const char* text);       // List: selectByText; Text: keeps at most 319 chars
  void reset();

  // Text: copies at most capacity-1 chars; other kinds give "".
  void text(char* out, size_t capacity) const;
  const std::string& textValue() const { return data_; }
  // List: the current item's `decimals` characters, terminated (capacity >= decimals + 1).
  void itemText(char* out, size_t capacity) const;
  // FloatArray elements; indices are clamped to the array.
  float floatAt(int32_t index) const;
  void setFloatAt(int32_t index, float value);
  int32_t floatCount() const { return floatCount_; }

  // Display text of the value into `out` of `length` bytes.
  void formatValue(char* out, int length);

  float normalized() const { return normalized_.load(std::memory_order_relaxed); }
  float realValue() const { return realValue_.load(std::memory_order_relaxed); }
  int32_t value() const { return value_.load(std::memory_order_relaxed); }
  int32_t valueMirror() const { return valueMirror_.load(std::memory_order_relaxed); }
  float semitoneRatio() const { return semitoneRatio_.load(std::memory_order_relaxed); }
  float decibelGain() const { return decibelGain_.load(std::memory_order_relaxed); }
  bool isOn() const { return isOn_.load(std::memory_order_relaxed); }
  float normalizedDefault() const;

  ParamKind kind() const { return static_cast<ParamKind>(info_.kind); }
  const char* name() const { return name_; }
  const char* unit() const { return unit_; }
  int32_t min() const { return min_.load(std::memory_order_relaxed); }
  int32_t max() const { return max_.load(std::memory_order_relaxed); }
  int32_t defaultValue() const { return defaultValue_.load(std::memory_order_relaxed); }
  int32_t decimals() const { return decimals_; }
  int32_t scale() const { return scale_; }
  int32_t displayWidth() const { return displayWidth_; }
  float curve() const { return curve_; }
  uint16_t flags() const { return flags_; }
  bool hasFlag(uint16_t flag) const { return (flags_ & flag) != 0; }
  void setFlags(uint16_t flag) { flags_ = static_cast<uint16_t>(flags_ | flag); }
  void clearFlags(uint16_t flag) { flags_ = static_cast<uint16_t>(flags_ & ~flag); }
  const char* listText() const { return info_.listText; }
  ParamInfo info() const;

 private:
  void define(ParamKind kind, const char* name, const char* unit, int32_t min, int32_t max,
              int32_t decimals, int32_t defaultValue);
  void setDecimals(int32_t decimals);
  void update();
  float positionOf(int32_t value, int32_t min, int32_t max, float emptyRange) const;
  bool selectInList(const char* list, const char* text);
  void copyFrom(const ParamDesc& other);

  ParamInfo info_;  // live mirror of the definition; `curve` is the descriptor's own
  float curve_ = 0.0f;
  const char* name_ = nullptr;
  const char* unit_ = "";
  std::atomic<int32_t> min_{0};
  std::atomic<int32_t> max_{0};
  std::atomic<int32_t> defaultValue_{0};
  const char* const* alternativeLists_ = nullptr;
  int32_t decimals_ = 0;
  int32_t displayWidth_ = 0;
  int32_t scale_ = 1;
  uint16_t flags_ = 0;

  std::atomic<int32_t> value_{0};
  std::atomic<int32_t> valueMirror_{0};
  std::atomic<float> realValue_{0.0f};
  std::atomic<float> semitoneRatio_{1.0f};
  std::atomic<float> normalized_{0.0f};
  std::atomic<float> decibelGain_{0.0f};
  std::atomic<bool> isOn_{false};

  std::string data_;                              // the text of a Text
  std::unique_ptr<std::atomic<float>[]> floats_;  // the floats of a FloatArray
  int32_t floatCount_ = 0;
};
