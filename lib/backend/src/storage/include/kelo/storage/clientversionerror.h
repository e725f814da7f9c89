#pragma once
// The program's version lies outside the window the account accepts.

#include <kelo/base/programversion.h>

#include <QMetaType>

#include <cstdint>

namespace kelo {

struct ClientVersionError {
    enum class Kind : std::uint8_t {
        // The program is older than `limit`, the minimum.
        belowMinimum = 0,
        // The program is newer than `limit`, the maximum.
        aboveMaximum = 1,
    };

    ProgramVersion limit;
    Kind kind = Kind::belowMinimum;
};

} // namespace kelo

Q_DECLARE_METATYPE(kelo::ClientVersionError)
Q_DECLARE_TYPEINFO(kelo::ClientVersionError, Q_MOVABLE_TYPE);
