#pragma once
// The SQL servers scripts can connect to.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::backend {

enum class DatabaseType : std::int32_t {
    mssql,
};

inline constexpr nkenum::Entry<DatabaseType> databaseTypeNames[] = {
    { DatabaseType::mssql, "mssql" },
};

constexpr std::span<const nkenum::Entry<DatabaseType>> enumEntries(DatabaseType)
{
    return databaseTypeNames;
}
constexpr std::string_view toString(DatabaseType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::backend
