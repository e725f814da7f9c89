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

// A finite value as the real form rounds it: its sign, whole part and
// thousandths (0 to 999).
struct RealParts {
    bool negative;
    double whole;
    int thousandths;
};

RealParts realParts(double value)
{
    double whole = std::floor(std::fabs(value));
    const double fraction = std::fabs(value) - whole;
    auto thousandths = static_cast<int>(std::floor(fraction * 1000.0 + 0.5));
    if (thousandths >= 1000) {
        whole += 1.0;
        thousandths -= 1000;
    }
    return { value < 0.0, whole, thousandths };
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
    const RealParts parts = realParts(value);
    int thousandths = parts.thousandths;
    int digits = 0;
    if (thousandths != 0) {
        digits = 3;
        while (thousandths % 10 == 0) {
            thousandths /= 10;
            --digits;
        }
    }
    if (parts.negative && (parts.whole != 0.0 || thousandths != 0)) {
        out += '-';
    }
    appendWholeDigits(out, parts.whole);
    out += '.';
    if (digits == 0) {
        out += '0';
    } else {
        fmt::format_to(std::back_inserter(out), "{:0{}d}", thousandths, digits);
    }
}

double printedValue(double value)
{
    if (!std::isfinite(value)) {
        return value;
    }
    const RealParts parts = realParts(value);
    // In thousandths the sum is exact below 2^53, so one division gives the
    // double nearest to the printed decimal.
    const double scaled = parts.whole * 1000.0 + parts.thousandths;
    const double magnitude = scaled < 9007199254740992.0 ? scaled / 1000.0 : parts.whole + parts.thousandths / 1000.0;
    return parts.negative ? -magnitude : magnitude;
}

std::string doublePolicy(double value)
{
    std::string out;
    appendDoublePolicy(out, value);
    return out;
}

} // namespace nkcam::manufacturer::trumpf::asl
