#pragma once
// Current storage versions of the table types and the storage keys that join a
// type's name with a version: "table_<name>_<major>_<version>".

#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelo::rowapi {

// The class version of the type's row record, which is also the last number of
// its storage key; 0 for a value outside the 57 types.
std::uint32_t tableVersion(Type type) noexcept;

// tableVersion + 1 for the 57 types, 0 otherwise.
std::int32_t versionCount(Type type) noexcept;

// Exact, case-sensitive comparison with the 57 names in type order.
std::optional<Type> typeFromName(std::string_view name) noexcept;

// The key every table of the type is written under: major number 0 and the
// current version. Empty for a value outside the 57 types.
QString tableKey(Type type);

template <Type T> QString tableKey()
{
    return tableKey(T);
}

struct ParsedTableKey {
    Type type = Type::sheetMaterial;
    std::int32_t major = 0;
    std::int32_t version = 0;

    bool operator==(const ParsedTableKey&) const = default;
};

// Four "_"-separated parts: "table", a type name and two decimal numbers that
// are not negative. The numbers are read as QString::toInt reads them, so a
// sign, leading zeros and surrounding blanks pass. Whether the caller can read
// such a key (major 0, version not above tableVersion) is the caller's test.
std::optional<ParsedTableKey> parseTableKey(const QString& key);

} // namespace kelo::rowapi
