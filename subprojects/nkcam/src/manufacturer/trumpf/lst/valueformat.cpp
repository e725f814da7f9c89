#include <nkcam/manufacturer/trumpf/asl/valueform.h>
#include <nkcam/manufacturer/trumpf/lst/valueformat.h>
#include <nkcam/nkcamexception.h>

#include <cmath>
#include <type_traits>
#include <variant>

namespace nkcam::manufacturer::trumpf::lst {

void appendInteger(std::string& out, std::int64_t value)
{
    asl::appendIntegerForm(out, value);
}

void appendReal(std::string& out, double value)
{
    // The NC text writes its reals by the same rule; only the message of a
    // value without form names the LST row.
    if (!std::isfinite(value)) {
        throw nkcam::Exception("Error: a real value that is not finite has no LST form.");
    }
    asl::appendDoublePolicy(out, value);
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
