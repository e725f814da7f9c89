#pragma once
// Where each of the tables handed to the scripts came from.

#include <kelo/base/data/usertables/anytable.h>

#include <QMetaType>

#include <array>
#include <cstddef>
#include <cstdint>

namespace kelo {

class DbStateMap {
public:
    static constexpr std::size_t tableTypeCount = rowapi::tableTypeCount;

    enum class Kind : std::uint8_t {
        absent = 0,
        // Read from its storage key; format and version are the key's.
        current = 1,
        // Taken from a bulk reply, tied to no key.
        fetched = 2,
    };

    struct Entry {
        // Meaningful for current entries only.
        std::int32_t format = 0;
        std::int32_t version = 0;
        Kind kind = Kind::absent;

        bool operator==(const Entry&) const = default;
    };

    // Indexed by the table type number.
    std::array<Entry, tableTypeCount> entries {};

    bool operator==(const DbStateMap&) const = default;
};

} // namespace kelo

Q_DECLARE_METATYPE(kelo::DbStateMap)
Q_DECLARE_TYPEINFO(kelo::DbStateMap, Q_MOVABLE_TYPE);
