#include <nkcam/manufacturer/trumpf/lst/valueformat.h>
#include <nkcam/nkcamexception.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>
#include <vector>

namespace nkcam::manufacturer::trumpf::lst {

namespace {

// The exact digits of a non-negative whole double, however large: above the
// 64-bit range the value is mantissa times a power of two, expanded in base 1e9.
void appendWholeDigits(std::string& out, double whole)
{
    char buffer[24];
    if (whole < 18446744073709551616.0) {
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(whole));
        out.append(buffer, end);
        return;
    }
    int exponent = 0;
    const double mantissa = std::frexp(whole, &exponent); // whole = mantissa * 2^exponent
    auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    exponent -= 53;
    constexpr std::uint32_t base = 1000000000;
    std::vector<std::uint32_t> limbs; // least significant first
    while (bits != 0) {
        limbs.push_back(static_cast<std::uint32_t>(bits % base));
        bits /= base;
    }
    for (int i = 0; i < exponent; ++i) {
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t doubled = std::uint64_t { limb } * 2 + carry;
            limb = static_cast<std::uint32_t>(doubled % base);
            carry = static_cast<std::uint32_t>(doubled / base);
        }
        if (carry != 0) {
            limbs.push_back(carry);
        }
    }
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, limbs.back());
    out.append(buffer, end);
    for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
        const auto [last, err] = std::to_chars(buffer, buffer + sizeof buffer, *limb);
        out.append(9 - static_cast<std::size_t>(last - buffer), '0');
        out.append(buffer, last);
    }
}

} // namespace

void appendInteger(std::string& out, std::int64_t value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

void appendReal(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        throw nkcam::Exception("Error: a real value that is not finite has no LST form.");
    }
    const bool negative = value < 0.0;
    const double a = std::fabs(value);
    double whole = std::floor(a);
    const double fraction = a - whole;
    auto thousandths = static_cast<std::int32_t>(std::floor(fraction * 1000.0 + 0.5));
    if (thousandths >= 1000) {
        whole += 1.0;
        thousandths -= 1000;
    }
    int places = 3;
    if (thousandths == 0) {
        places = 0;
    } else {
        while (thousandths % 10 == 0) {
            thousandths /= 10;
            --places;
        }
    }
    if (negative && (whole != 0.0 || thousandths != 0)) {
        out += '-';
    }
    appendWholeDigits(out, whole);
    out += '.';
    if (places == 0) {
        out += '0';
        return;
    }
    char digits[4] = { '0', '0', '0', '\0' };
    for (int i = places - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + thousandths % 10);
        thousandths /= 10;
    }
    out.append(digits, static_cast<std::size_t>(places));
}

std::string realForm(double value)
{
    std::string out;
    appendReal(out, value);
    return out;
}

void appendRowValue(std::string& out, const program::Value& value)
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                out += '\'';
                out += v;
                out += '\'';
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                appendInteger(out, v);
            } else {
                appendReal(out, v);
            }
        },
        value);
}

} // namespace nkcam::manufacturer::trumpf::lst
