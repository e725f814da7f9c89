#pragma once
// Reading portable binary archives that come from outside. Every stored form
// includes this (through sequence.h), so that all readers of the program
// agree on it.
// - A bool byte other than 0 or 1 is a read error, not a bool of undefined
//   value.
// - A text's length comes from the stream: the text grows with the bytes
//   actually read, so a damaged length fails at the end of the input instead
//   of taking its size in memory first. This holds for every text the archive
//   library reads too, such as the type names of polymorphic references.
// - Shared-pointer ids are shared by all types in an archive, so a damaged
//   back reference can name an object of another type. Inside a
//   SharedPointerTypeCheck the id must name an object of the pointer's own
//   type, else the read fails; without the check the archive library's
//   behaviour is kept.

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace nkgeo::stored {

namespace detail {
struct PointerTypes {
    bool active = false;
    std::unordered_map<std::uint32_t, std::type_index> types;
};
inline PointerTypes& pointerTypes()
{
    thread_local PointerTypes table;
    return table;
}
} // namespace detail

// Checks the shared pointers read on this thread while it lives; one archive
// at a time.
class SharedPointerTypeCheck {
public:
    SharedPointerTypeCheck()
    {
        auto& table = detail::pointerTypes();
        table.types.clear();
        table.active = true;
    }
    ~SharedPointerTypeCheck()
    {
        auto& table = detail::pointerTypes();
        table.types.clear();
        table.active = false;
    }
    SharedPointerTypeCheck(const SharedPointerTypeCheck&) = delete;
    SharedPointerTypeCheck& operator=(const SharedPointerTypeCheck&) = delete;
};

} // namespace nkgeo::stored

namespace cereal {

inline void CEREAL_LOAD_FUNCTION_NAME(PortableBinaryInputArchive& ar, bool& value)
{
    std::uint8_t byte = 0;
    ar.template loadBinary<sizeof(std::uint8_t)>(&byte, sizeof(std::uint8_t));
    if (byte > 1) {
        throw Exception("Invalid bool value");
    }
    value = byte == 1;
}

// Preferred over the archive library's template for every text it reads.
inline void CEREAL_LOAD_FUNCTION_NAME(PortableBinaryInputArchive& ar, std::string& str)
{
    size_type size = 0;
    ar(make_size_tag(size));
    constexpr size_type piece = size_type(1) << 16;
    std::string loaded;
    while (loaded.size() < size) {
        const std::size_t done = loaded.size();
        const auto take = static_cast<std::size_t>(std::min<size_type>(size - done, piece));
        loaded.resize(done + take);
        ar(binary_data(loaded.data() + done, take));
    }
    str = std::move(loaded);
}

template <class T>
requires(!traits::has_load_and_construct<T, PortableBinaryInputArchive>::value) inline void CEREAL_LOAD_FUNCTION_NAME(
    PortableBinaryInputArchive& ar, memory_detail::PtrWrapper<std::shared_ptr<T>&>& wrapper)
{
    using NonConstT = std::remove_const_t<T>;
    auto& table = nkgeo::stored::detail::pointerTypes();
    std::uint32_t id = 0;
    ar(id);
    if (id & detail::msb_32bit) {
        // One allocation for the object and its count where the type can be
        // made so; a project reads thousands of them.
        std::shared_ptr<NonConstT> ptr;
        if constexpr (std::is_default_constructible_v<NonConstT>) {
            ptr = std::make_shared<NonConstT>();
        } else {
            ptr.reset(detail::Construct<NonConstT, PortableBinaryInputArchive>::load_andor_construct());
        }
        ar.registerSharedPointer(id, ptr);
        if (table.active) {
            table.types.insert_or_assign(id & ~detail::msb_32bit, std::type_index(typeid(NonConstT)));
        }
        ar(*ptr);
        wrapper.ptr = std::move(ptr);
        return;
    }
    if (table.active && id != 0) {
        const auto known = table.types.find(id);
        if (known == table.types.end() || known->second != std::type_index(typeid(NonConstT))) {
            throw Exception("Shared pointer id names an object of another type");
        }
    }
    wrapper.ptr = std::static_pointer_cast<T>(ar.getSharedPointer(id));
}

} // namespace cereal
