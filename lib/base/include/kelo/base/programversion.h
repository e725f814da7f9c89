#pragma once
// The program's version as the script root object reports it.

#include <QMetaType>

#include <cstdint>

namespace kelo {

struct ProgramVersion {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;
};

} // namespace kelo

Q_DECLARE_TYPEINFO(kelo::ProgramVersion, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(kelo::ProgramVersion)
