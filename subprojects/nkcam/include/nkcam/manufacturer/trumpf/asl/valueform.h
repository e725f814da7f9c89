#pragma once
// The written form of numbers in LST files and their NC text: plain ASCII
// digits, no locale, no exponent, reals with one to three fraction digits.

#include <cstdint>
#include <string>

namespace nkcam::manufacturer::trumpf::asl {

// "-" for a negative value, then the digits.
void appendIntegerForm(std::string& out, std::int64_t value);
// Rounded half up to three fraction digits on the stored value, trailing
// zeros dropped but at least one kept (0 is "0.0", 123.456789 is "123.457"),
// and no sign on a value that rounds to zero. A value that is not finite has
// no form: nkcam::Exception.
void appendDoublePolicy(std::string& out, double value);
std::string doublePolicy(double value);
// The number the real form prints for value, as a double: what a machine
// reading the text takes (0.0015 gives 0.002, -0.0004 gives -0.0). A value
// that is not finite is returned as it is.
double printedValue(double value);

} // namespace nkcam::manufacturer::trumpf::asl
