/*
 * Converts between a parameter's stored integer and the text shown for it. parseDisplayValue()
 * trims the text and tries it whole, then without its unit; readWithoutUnit() picks a reader by
 * the parameter's kind. Numbers and levels are calculated, while other readable kinds are found by
 * comparing with displayOf() for each value in the range. A failed read leaves value untouched and
 * puts the cause in reason; after a success reason may still hold the text of a first failed try,
 * so it counts only when the result is false.
 */
#include "DisplayValue.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Kinds other than plain numbers are read by comparing with the display of every value; their
// ranges are small (lists, notes, levels), and this bound keeps a broken table from hanging.
constexpr int64_t kMaxEnumeratedValues = 200000;
constexpr int kDisplayLength = 24;  // the host's 23 characters and the terminator
constexpr double kExactness = 1e-6;
constexpr double kDecibelStepsPerDb = 5.0;

// Strips spaces and tabs at the ends only; blanks inside stay, and a text of nothing but blanks
// becomes empty.
std::string trim(const std::string& text) {
  const char* blanks = " \t";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A whole string that is one finite number.
bool readNumber(const std::string& text, double& number) {
  if (text.empty()) return false;
  // strtod sets errno on a range error but does not clear it, so an old error would otherwise
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // The end check refuses trailing text such as "12 dB", and isfinite refuses the "inf" and "nan"
  // that strtod accepts.
  if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(parsed)) return false;
  number = parsed;
  return true;
}

// Numbers match by value, so "1.0" equals "1"; other texts must match exactly, including case.
bool sameDisplay(const std::string& shown, const std::string& written) {
  if (shown == written) return true;
  double a = 0.0, b = 0.0;
  return readNumber(shown, a) && readNumber(written, b) && std::fabs(a - b) < kExactness;
}

// Numbers of the parameter's display are its stored integer divided by this.
int64_t displayScale(const ParamDesc& parameter) {
  // A "%" parameter with two decimals counts as shown in whole percent, so "60" reads as the
  // stored 60 and is not multiplied by scale().
  const bool shownWhole =
      parameter.decimals() == 0 || (parameter.decimals() == 2 && parameter.unit()[0] == '%');
  return shownWhole ? 1 : parameter.scale();
}

bool readNumeric(const ParamDesc& parameter, const std::string& text, int32_t& value,
                 std::string& reason) {
  const int32_t lowest = parameter.min();
  const int32_t highest = parameter.max();
  if (parameter.hasFlag(ParamFlags::kInfinityAtMax) && text == "oo") {
    value = highest;
    return true;
  }
  double number = 0.0;
  if (!readNumber(text, number)) {
    reason = "not a number";
    return false;
  }
  const double scaled = number * static_cast<double>(displayScale(parameter));
  const double rounded = std::round(scaled);
  // Decimal fractions are seldom exact in binary: 0.29 * 100 comes out just below 29 and must
  // still pass. With a scale of 100, "0.295" gives 29.5, which is half a step off and refused. The
  // tolerance grows with the number but is never below kExactness.
  if (std::fabs(scaled - rounded) > kExactness * std::fmax(1.0, std::fabs(scaled))) {
    reason =
        "has more decimals than the parameter keeps (" + std::to_string(parameter.decimals()) + ")";
    return false;
  }
  // Checked while still a double, because converting a number outside the int32_t range is
  // undefined.
  if (rounded < lowest || rounded > highest) {
    reason = "outside " + displayOf(parameter, lowest) + " .. " + displayOf(parameter, highest);
    return false;
  }
  value = static_cast<int32_t>(rounded);
  return true;
}

// Levels are stored in 0.2 dB steps but shown in whole dB below -9.8 dB, so a level is read as
// its number of dB, which must be a whole number of steps; "-oo" is silence.
bool readLevel(const ParamDesc& parameter, const std::string& text, int32_t& value,
               std::string& reason) {
  const int32_t silence = parameter.min();
  if (text == displayOf(parameter, silence)) {
    value = silence;
    return true;
  }
  double decibels = 0.0;
  if (!readNumber(text, decibels)) {
    reason = "not a level in dB";
    return false;
  }
  // For example, -9.8 dB is step -49, while -10.1 dB would be step -50.5 and is refused.
  const double steps = decibels * kDecibelStepsPerDb;
  const double rounded = std::round(steps);
  if (std::fabs(steps - rounded) > kExactness * std::fmax(1.0, std::fabs(steps))) {
    reason = "not a whole number of 0.2 dB steps";
    return false;
  }
  // Silence cannot be given as a number of dB, only by its display text, so the lowest numeric
  // level is one step above it.
  if (rounded <= silence || rounded > parameter.max()) {
    reason = "outside " + displayOf(parameter, silence + 1) + " .. " +
             displayOf(parameter, parameter.max()) + " dB (or " + displayOf(parameter, silence) +
             ")";
    return false;
  }
  value = static_cast<int32_t>(rounded);
  return true;
}

bool readEnumerated(const ParamDesc& parameter, const std::string& text, int32_t& value,
                    std::string& reason) {
  // 64 bits keep the difference of the limits from overflowing and let the loops step past the
  // largest int32_t and end.
  const int64_t lowest = parameter.min();
  const int64_t highest = parameter.max();
  if (highest - lowest >= kMaxEnumeratedValues) {
    reason = "the parameter has too many values to be read from text";
    return false;
  }
  // When several values share one display, the lowest of them is taken.
  for (int64_t v = lowest; v <= highest; ++v) {
    if (sameDisplay(displayOf(parameter, static_cast<int32_t>(v)), text)) {
      value = static_cast<int32_t>(v);
      return true;
    }
  }
  const bool isChoice = parameter.kind() == ParamKind::List || parameter.kind() == ParamKind::OnOff;
  // Choices are listed in full, since their names cannot be guessed from the two ends of the
  // range.
  if (isChoice) {
    reason = "not one of:";
    for (int64_t v = lowest; v <= highest; ++v)
      reason += (v == lowest ? " " : ", ") + displayOf(parameter, static_cast<int32_t>(v));
  } else {
    reason = "not a value of " + displayOf(parameter, static_cast<int32_t>(lowest)) + " .. " +
             displayOf(parameter, static_cast<int32_t>(highest));
  }
  return false;
}

bool readWithoutUnit(const ParamDesc& parameter, const std::string& text, int32_t& value,
                     std::string& reason) {
  switch (parameter.kind()) {
    case ParamKind::Numeric:
      return readNumeric(parameter, text, value, reason);
    case ParamKind::Decibel:
      return readLevel(parameter, text, value, reason);
    case ParamKind::List:
    case ParamKind::MidiChannel:
    case ParamKind::Note:
    case ParamKind::OnOff:
    case ParamKind::Pan:
      return readEnumerated(parameter, text, value, reason);
    default:
      reason = "the parameter holds no value that a program text can set";
      return false;
  }
}

}  // namespace

std::string displayOf(const ParamDesc& parameter, int32_t value) {
  // The value is set on a copy, so the caller's parameter keeps its own.
  ParamDesc probe(parameter);
  probe.setValue(value);
  char text[kDisplayLength] = {};
  probe.formatValue(text, kDisplayLength);
  return trim(text);
}

bool parseDisplayValue(const ParamDesc& parameter, const std::string& text, int32_t& value,
                       std::string& reason) {
  const std::string written = trim(text);
  if (written.empty()) {
    reason = "no value";
    return false;
  }
  // The whole text goes first, so a value whose own display ends like the unit is not cut short.
  if (readWithoutUnit(parameter, written, value, reason)) return true;
  // The unit the host shows beside the display may follow the value: "0.250 sec", "60 %".
  const std::string unit = parameter.unit();
  // The text must be longer than the unit, which also keeps the subtraction from wrapping. With
  // the unit "sec", "0.250 sec" leaves "0.250".
  if (!unit.empty() && written.size() > unit.size() &&
      written.compare(written.size() - unit.size(), unit.size(), unit) == 0) {
    const std::string bare = trim(written.substr(0, written.size() - unit.size()));
    std::string bareReason;
    if (!bare.empty() && readWithoutUnit(parameter, bare, value, bareReason)) return true;
    // The cause found without the unit says more: "outside" the range instead of "not a number"
    // for a text that merely carried its unit.
    if (!bare.empty()) reason = bareReason;
  }
  return false;
}
