#pragma once
// Strong ids: a plain value made a distinct type by a tag type, one tag per kind
// of id (face use, edge use, mesh vertex, ...). Stored and compared as the value.

#include <compare>
#include <cstdint>
#include <functional>

namespace detail {

template <class T, class Tag> class NKStrongTypeBase {
public:
    using value_type = T;
    using tag_type = Tag;

    constexpr NKStrongTypeBase() = default;
    constexpr explicit NKStrongTypeBase(T value)
        : m_value(value)
    {
    }

    constexpr T value() const noexcept { return m_value; }
    constexpr T& value() noexcept { return m_value; }

    friend constexpr auto operator<=>(const NKStrongTypeBase&, const NKStrongTypeBase&) = default;

    template <class Archive> void serialize(Archive& archive) { archive(m_value); }

private:
    T m_value {};
};

} // namespace detail

template <class T, class Tag> class NKStrongTypeBaseMinimal : public detail::NKStrongTypeBase<T, Tag> {
public:
    using detail::NKStrongTypeBase<T, Tag>::NKStrongTypeBase;

    friend constexpr auto operator<=>(const NKStrongTypeBaseMinimal&, const NKStrongTypeBaseMinimal&) = default;
};

template <class T, class Tag> struct std::hash<NKStrongTypeBaseMinimal<T, Tag>> {
    std::size_t operator()(const NKStrongTypeBaseMinimal<T, Tag>& id) const noexcept
    {
        return std::hash<T> {}(id.value());
    }
};
