#pragma once
// How a row type is serialised, told per type by its RowLayout: the members
// in serialisation order, each under its name, with the class version that
// added it and an older name it had. One routine (rowserialization.h) walks
// the layout for every archive, so the member order and the version rules are
// the same in every form: script values, JSON text, binary blobs.
//
//     template <> struct RowLayout<Type::sheet> {
//         using R = Row<Type::sheet>;
//         static constexpr auto fields = std::tuple{
//             field("identifier", &R::identifier), field("name", &R::name).from(1), ...};
//         // Optional: assignments that older versions imply, run after reading.
//         static void afterLoad(R& row, std::uint32_t version);
//     };
//
// Version tests are unsigned, so a version above the current one, and the
// version 4294967295 of rows that carry none, read the newest layout.

#include <kelo/base/data/usertables/tabletype.h>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

template <class R, class M> struct Field {
    using value_type = M;

    const char* name = nullptr;
    M R::*member = nullptr;
    // Data of a lower class version does not hold the member; it keeps the
    // row's initial value.
    std::uint32_t since = 0;
    // Data of a class version below `renamedIn` holds the member as `oldName`.
    const char* oldName = nullptr;
    std::uint32_t renamedIn = 0;

    constexpr Field from(std::uint32_t version) const
    {
        Field result = *this;
        result.since = version;
        return result;
    }

    constexpr Field namedBefore(std::uint32_t version, const char* name) const
    {
        Field result = *this;
        result.oldName = name;
        result.renamedIn = version;
        return result;
    }

    constexpr const char* nameIn(std::uint32_t version) const { return version < renamedIn ? oldName : name; }
};

template <class R, class M> constexpr Field<R, M> field(const char* name, M R::*member)
{
    return Field<R, M> { name, member };
}

template <Type N> struct RowLayout;

} // namespace kelo::rowapi
