#pragma once
// A set of members of an enumeration, one bit per member; the bit number is the
// member's value (0 for the first member of an enum numbered from 0).

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

template <class E, std::size_t Bits = 64> class NKflagSet {
    static_assert(std::is_enum_v<E>);

public:
    constexpr NKflagSet() = default;
    NKflagSet(std::initializer_list<E> flags)
    {
        for (E flag : flags) {
            set(flag);
        }
    }

    NKflagSet& set(E flag, bool on = true)
    {
        m_bits.set(bit(flag), on);
        return *this;
    }
    NKflagSet& reset(E flag) { return set(flag, false); }
    bool test(E flag) const { return m_bits.test(bit(flag)); }

    bool any() const noexcept { return m_bits.any(); }
    bool none() const noexcept { return m_bits.none(); }
    std::size_t count() const noexcept { return m_bits.count(); }

    std::uint64_t toUInt64() const { return m_bits.to_ullong(); }
    static NKflagSet fromUInt64(std::uint64_t bits)
    {
        NKflagSet result;
        result.m_bits = std::bitset<Bits>(bits);
        return result;
    }

    NKflagSet& operator|=(const NKflagSet& other)
    {
        m_bits |= other.m_bits;
        return *this;
    }
    NKflagSet& operator|=(E flag) { return set(flag); }
    friend NKflagSet operator|(NKflagSet a, const NKflagSet& b) { return a |= b; }
    friend NKflagSet operator|(NKflagSet a, E flag) { return a |= flag; }
    bool operator==(const NKflagSet&) const = default;

private:
    static std::size_t bit(E flag) { return static_cast<std::size_t>(static_cast<std::underlying_type_t<E>>(flag)); }

    std::bitset<Bits> m_bits;
};
