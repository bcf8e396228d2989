#include "settings/TunFile.h"

#include <cmath>
#include <limits>

namespace {

// 1/12 and 1/1200 as the tuning files' own arithmetic writes them, to 15 decimals.
constexpr double kOctavesPerSemitone = 0.083333333333333;
constexpr double kOctavesPerCent = 0.00083333333333333;
// Long enough runs of digits only clamp the note; stop counting before the integer overflows.
constexpr int32_t kNoteSaturation = 1000;

bool isBlank(unsigned char c) {
  return c <= 32;
}

bool isDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

unsigned char lower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

double TunFile::equalTemperament(int32_t note) {
  return std::pow(2.0, note * kOctavesPerSemitone) * kNoteZeroHz;
}

TunFile::LineResult TunFile::parseLine(const char* line, int32_t& note, float& frequency) {
  if (!line) return LineResult::Ignored;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(line);
  while (*at != 0 && isBlank(*at)) ++at;
  if (*at == ';') return LineResult::Ignored;
  static const char kKey[] = "note";
  for (int i = 0; i < 4; ++i)
    if (lower(at[i]) != static_cast<unsigned char>(kKey[i])) return LineResult::Ignored;
  at += 4;

  // The note number: digits with blanks skipped anywhere, ended by '=' or by the end of the line.
  int32_t number = 0;
  bool numberDigits = false;
  for (; *at != 0 && *at != '='; ++at) {
    if (isBlank(*at)) continue;
    if (!isDigit(*at)) return LineResult::Failed;
    numberDigits = true;
    if (number < kNoteSaturation) number = number * 10 + (*at - '0');
  }
  // Without '=' there is no value, and without digits there is no note to set.
  if (*at != '=' || !numberDigits) return LineResult::Failed;
  ++at;

  // The value: digits, optionally ',' or '.' and more digits; no sign, no exponent.
  double cents = 0.0;
  double fractionScale = 1.0;
  bool inFraction = false;
  bool valueDigits = false;
  for (; *at != 0; ++at) {
    if (isBlank(*at)) continue;
    if (isDigit(*at)) {
      valueDigits = true;
      const int digit = *at - '0';
      if (inFraction) {
        fractionScale *= 0.1;
        cents += digit * fractionScale;
      } else {
        cents = cents * 10.0 + digit;
      }
    } else if ((*at == '.' || *at == ',') && !inFraction) {
      inFraction = true;
    } else {
      return LineResult::Failed;
    }
  }
  if (!valueDigits) return LineResult::Failed;

  // Checked before narrowing: a pitch beyond the float range would become infinite.
  const double hz = std::pow(2.0, cents * kOctavesPerCent) * kNoteZeroHz;
  if (!(hz <= std::numeric_limits<float>::max())) return LineResult::Failed;
  note = number > kHighestNote ? kHighestNote : number;
  frequency = static_cast<float>(hz);
  return LineResult::NoteSet;
}
