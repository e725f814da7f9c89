#pragma once
// Numeric program settings: the limits and times a user sets in the
// program's settings file (the platform's native store).

#include <cstdint>

namespace nkqtbase {

// The whole number stored under key (a text of decimal digits) when it lies
// from min to max; the default when nothing is stored. A stored value that is
// not taken leaves the default too, with a warning naming the setting, the
// value and the default in force, given once a run for each value.
std::int64_t wholeNumberSetting(const char* key, std::int64_t defaultValue, std::int64_t min, std::int64_t max);

// As wholeNumberSetting, for a number that may have a fraction or an exponent.
double numberSetting(const char* key, double defaultValue, double min, double max);

} // namespace nkqtbase
