#pragma once
// Reading a parameter value written as the host shows it: the display text of the parameter
// (what getParameterDisplay answers), optionally followed by its unit (what
// getParameterLabel answers). "Sawtooth", "16\"", "LP24", "0.250 sec", "-6.0 dB", "oo".
//
// Numbers may be written with fewer or more decimals than the display shows, as long as they
// name a value the parameter can hold exactly ("0.5" for a display of "0.500", but not
// "0.5004" for a parameter of three decimals). Items of lists and switches are written as
// shown, without their padding blanks.

#include <cstdint>
#include <string>

#include "modules/ParamDesc.h"

// The display text of one value of the parameter, without padding blanks.
std::string displayOf(const ParamDesc& parameter, int32_t value);

// True with the stored integer value when text names a value of the parameter; otherwise
// false with a one-line reason such as "not one of: LP12, LP24, BP12, HP12".
bool parseDisplayValue(const ParamDesc& parameter, const std::string& text, int32_t& value,
                       std::string& reason);
