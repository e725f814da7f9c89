#pragma once
// How two values of one row member compare. `compareMember` is the row order
// that scripts and users see: a NaN decides nothing. `compareMemberTotal` is
// the order the sorts use: it puts NaN after every number and equal to NaN, so
// it stays a strict weak ordering whatever the rows hold (a NaN can come from
// a script, and std::sort may run off its range without one).

#include <kelo/base/documentgraph/processtype.h>

#include <QString>

#include <cmath>
#include <cstdint>

namespace kelo::rowapi::detail {

// UTF-16 code units, case-sensitive; a null string equals an empty one.
inline int compareMember(const QString& a, const QString& b)
{
    const int result = QString::compare(a, b, Qt::CaseSensitive);
    return (result > 0) - (result < 0);
}

inline int compareMember(double a, double b)
{
    return (a > b) - (a < b);
}

inline int compareMember(std::int32_t a, std::int32_t b)
{
    return (a > b) - (a < b);
}

inline int compareMember(bool a, bool b)
{
    return static_cast<int>(a) - static_cast<int>(b);
}

inline int compareMember(ProcessType a, ProcessType b)
{
    return compareMember(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
}

template <class M> int compareMemberTotal(const M& a, const M& b)
{
    return compareMember(a, b);
}

inline int compareMemberTotal(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan) {
        return static_cast<int>(aNan) - static_cast<int>(bNan);
    }
    return compareMember(a, b);
}

} // namespace kelo::rowapi::detail
