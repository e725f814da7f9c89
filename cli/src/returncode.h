#pragma once
// The program's return codes and the set of them that one run gathers.

#include <nkcore/nkflagset.h>

#include <QMetaType>

#include <cstdint>

namespace kelo::cli {

// The member's value is its flag bit; the code value is 1 << (bit - 1), and
// Success (bit 0) has none.
enum class ReturnCode : std::uint8_t {
    Success = 0,
    CommandLineError = 1,
    NetworkError = 2,
    ScriptError = 3,
    FileError = 4,
    InternalError = 5,
    UnspecifiedError = 6,
};

using ReturnCodes = NKflagSet<ReturnCode>;

// The bitwise OR of the code values of the members in the set.
inline int exitCode(const ReturnCodes& codes)
{
    return static_cast<int>((codes.toUInt64() >> 1U) & 0x3FU);
}

} // namespace kelo::cli

Q_DECLARE_METATYPE(kelo::cli::ReturnCodes)
