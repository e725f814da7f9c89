#pragma once
// The written form of the numbers and texts of LST rows: plain ASCII digits,
// never the locale, never an exponent, reals with one to three fraction digits.

#include <nkcam/manufacturer/trumpf/program.h>

#include <cstdint>
#include <string>

namespace nkcam::manufacturer::trumpf::lst {

// The numbers are those of the NC text (asl/valueform.h): one rule for both.
// "-" for a negative value, then the decimal digits.
void appendInteger(std::string& out, std::int64_t value);
// Rounded half up to three fraction digits on the stored double, trailing
// zeros dropped but one kept (0 is "0.0"), no sign on a value that rounds to
// zero. A value that is not finite has no form: nkcam::Exception, so that a
// machine program never carries "nan".
void appendReal(std::string& out, double value);
std::string realForm(double value);
// A text between single quotes, an integer or a real.
void appendRowValue(std::string& out, const program::Value& value);

} // namespace nkcam::manufacturer::trumpf::lst
