/*
 * Compares action lists within a tolerance that applies to real numbers, while opcodes, integers,
 * texts and value types must match exactly. The overloads descend from list to action,
 * instruction, argument and element through two shared helpers, one for sequences and one for
 * variants.
 */
#include <nkcam/manufacturer/trumpf/asl/almostequal.h>

#include <cmath>
#include <type_traits>

namespace nkcam::manufacturer::trumpf::asl {

namespace {

// Compares position by position, so the order counts. Two empty sequences are equal.
template <class Sequence> bool allAlmostEqual(const Sequence& a, const Sequence& b, double tolerance)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!isAlmostEqual(a[i], b[i], tolerance)) {
            return false;
        }
    }
    return true;
}

template <class Variant> bool sameAlternativeAlmostEqual(const Variant& a, const Variant& b, double tolerance)
{
    // Different alternatives never match, even with equal values: the integer 1 differs from the
    // real 1.0. This check also ensures that std::get below finds the type it asks for.
    if (a.index() != b.index()) {
        return false;
    }
    return std::visit(
        [&b, tolerance](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            if constexpr (std::is_same_v<T, double>) {
                // The difference must be strictly below the tolerance here, whereas a
                // MovementValue may also differ by exactly the tolerance.
                return std::fabs(x - y) < tolerance;
            } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::string>) {
                return x == y;
            } else {
                return isAlmostEqual(x, y, tolerance);
            }
        },
        a);
}

} // namespace

bool isAlmostEqual(const MovementValue& a, const MovementValue& b, double tolerance)
{
    return a.type == b.type && std::fabs(a.value - b.value) <= tolerance;
}

bool isAlmostEqual(const ListElement& a, const ListElement& b, double tolerance)
{
    return sameAlternativeAlmostEqual(a, b, tolerance);
}

bool isAlmostEqual(const ArgumentList& a, const ArgumentList& b, double tolerance)
{
    return allAlmostEqual(a, b, tolerance);
}

bool isAlmostEqual(const Argument& a, const Argument& b, double tolerance)
{
    return sameAlternativeAlmostEqual(a, b, tolerance);
}

bool isAlmostEqual(const Instruction& a, const Instruction& b, double tolerance)
{
    return a.first == b.first && isAlmostEqual(a.second, b.second, tolerance);
}

bool isAlmostEqual(const Action& a, const Action& b, double tolerance)
{
    return allAlmostEqual(a, b, tolerance);
}

bool isAlmostEqual(const ActionList& a, const ActionList& b, double tolerance)
{
    return allAlmostEqual(a, b, tolerance);
}

} // namespace nkcam::manufacturer::trumpf::asl
