#include <fmt/format.h>
#include <nkcam/manufacturer/trumpf/asl/valueform.h>
#include <nkcam/nkcamexception.h>

#include <algorithm>
#include <cmath>

namespace nkcam::manufacturer::trumpf::asl {

namespace {

// The decimal digits of a whole, non-negative double of any size: fmt writes
// it exactly without an exponent in fixed notation.
void appendWholeDigits(std::string& out, double whole)
{
    fmt::format_to(std::back_inserter(out), "{:.0f}", whole);
}

} // namespace

void appendIntegerForm(std::string& out, std::int64_t value)
{
    fmt::format_to(std::back_inserter(out), "{}", value);
}

void appendDoublePolicy(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        throw Exception(
            fmt::format("A number that is not finite ({}) has no written form in a machine program.", value));
    }
    const bool negative = value < 0.0;
    double whole = std::floor(std::fabs(value));
    const double fraction = std::fabs(value) - whole;
    auto thousandths = static_cast<int>(std::floor(fraction * 1000.0 + 0.5));
    if (thousandths >= 1000) {
        whole += 1.0;
        thousandths -= 1000;
    }
    int digits = 0;
    if (thousandths != 0) {
        digits = 3;
        while (thousandths % 10 == 0) {
            thousandths /= 10;
            --digits;
        }
    }
    if (negative && (whole != 0.0 || thousandths != 0)) {
        out += '-';
    }
    appendWholeDigits(out, whole);
    out += '.';
    if (digits == 0) {
        out += '0';
    } else {
        fmt::format_to(std::back_inserter(out), "{:0{}d}", thousandths, digits);
    }
}

std::string doublePolicy(double value)
{
    std::string out;
    appendDoublePolicy(out, value);
    return out;
}

} // namespace nkcam::manufacturer::trumpf::asl
