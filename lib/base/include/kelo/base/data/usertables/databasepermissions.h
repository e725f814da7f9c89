#pragma once
// What the user may do with the selected database.

#include <QMetaType>

#include <cstdint>

namespace kelo {

// Bit numbers of DatabasePermissions: read has the value 1, write the value 2.
enum class DatabasePermission : std::uint32_t {
    read = 0,
    write = 1,
};

class DatabasePermissions {
public:
    constexpr DatabasePermissions() = default;
    constexpr explicit DatabasePermissions(std::uint32_t bits)
        : m_bits(bits)
    {
    }

    constexpr std::uint32_t bits() const noexcept { return m_bits; }
    constexpr bool test(DatabasePermission permission) const noexcept { return (m_bits & mask(permission)) != 0; }
    constexpr DatabasePermissions& set(DatabasePermission permission) noexcept
    {
        m_bits |= mask(permission);
        return *this;
    }

    constexpr bool operator==(const DatabasePermissions&) const = default;

private:
    static constexpr std::uint32_t mask(DatabasePermission permission) noexcept
    {
        return std::uint32_t { 1 } << static_cast<std::uint32_t>(permission);
    }

    std::uint32_t m_bits = 0;
};

} // namespace kelo

Q_DECLARE_METATYPE(kelo::DatabasePermissions)
Q_DECLARE_TYPEINFO(kelo::DatabasePermissions, Q_MOVABLE_TYPE);
