/*
 * Appends one DXF value as text to the caller's string. valueOutputRule picks the form by the
 * variant's index and hands doubles to DoublePolicy::write, which rounds to eight decimals and
 * shares writeUnsigned with the integer path. The string is never cleared, so successive calls
 * build up one output.
 */
#include <nkgeo/d2/dxf/valueoutput.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace nkgeo::d2::dxf {

namespace {

void writeUnsigned(std::string& out, std::uint64_t value)
{
    // The largest 64-bit value has 20 digits. They arrive lowest first and are then copied
    // backwards; the do loop runs once for 0, so zero still yields a digit.
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        out.push_back(digits[--n]);
    }
}

// Integral parts beyond 64 bits, digit by digit from the double itself.
void writeHugeIntegral(std::string& out, double value)
{
    std::string digits;
    while (value >= 1.0) {
        const double rest = std::floor(value / 10.0);
        const int digit = static_cast<int>(value - rest * 10.0);
        // At this size the division is rounded, so the difference can fall outside 0 to 9.
        digits.push_back(static_cast<char>('0' + std::clamp(digit, 0, 9)));
        value = rest;
    }
    out.append(digits.rbegin(), digits.rend());
}

constexpr std::int64_t fractionScale = 100000000;

} // namespace

void DoublePolicy::write(std::string& out, double value)
{
    // A DXF reader has no agreed form for these; they are written as the reader here reads them.
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    double integral = std::floor(magnitude);
    const double fraction = magnitude - integral;
    auto scaled = static_cast<std::int64_t>(std::floor(fraction * static_cast<double>(fractionScale) + 0.5));
    // Rounding can reach a whole unit: 1.999999999 scales to 100000000, which carries into
    // integral 2 with scaled 0 and prints 2.0.
    if (scaled >= fractionScale) {
        integral += 1.0;
        scaled -= fractionScale;
    }
    // Decided after rounding, so -0.000000001 prints 0.0 without a sign.
    if (negative && !(integral == 0.0 && scaled == 0)) {
        out.push_back('-');
    }
    if (integral < 9223372036854775808.0) {
        writeUnsigned(out, static_cast<std::uint64_t>(integral));
    } else {
        writeHugeIntegral(out, integral);
    }
    out.push_back('.');
    if (scaled == 0) {
        out.push_back('0');
        return;
    }
    int digitsLeft = 8;
    while (scaled % 10 == 0) {
        scaled /= 10;
        --digitsLeft;
    }
    std::string fractionDigits;
    writeUnsigned(fractionDigits, static_cast<std::uint64_t>(scaled));
    // Puts back the zeros after the point: 0.05 scales to 5000000, is stripped to 5 with
    // digitsLeft 2, and gets one zero in front.
    out.append(static_cast<std::size_t>(digitsLeft) - fractionDigits.size(), '0');
    out += fractionDigits;
}

void valueOutputRule(std::string& out, const Value& value)
{
    switch (value.index()) {
    case 0: {
        const std::int32_t v = std::get<0>(value);
        if (v < 0) {
            out.push_back('-');
        }
        // Through unsigned arithmetic, so the smallest integer keeps all its digits.
        const std::uint32_t magnitude = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
        writeUnsigned(out, magnitude);
        break;
    }
    case 1:
        DoublePolicy::write(out, std::get<1>(value));
        break;
    default:
        out += std::get<2>(value);
        break;
    }
}

} // namespace nkgeo::d2::dxf
