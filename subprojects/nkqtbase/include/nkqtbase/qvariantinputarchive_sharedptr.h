#pragma once
// Value input archive load of shared objects that scripts hold by reference:
// the reference names the pointer type and an id, and the archive's referencer
// gives back the object listed under that id.

#include <nkqtbase/qvariantinputarchive_stack.h>
#include <nkqtbase/sharedobjectreference.h>

#include <concepts>
#include <cstdint>
#include <memory>

namespace nkqtbase {

namespace detail::input {

template <class Referencer, class T>
concept ListsType = requires
{
    {
        Referencer::template lists<T>
        } -> std::convertible_to<bool>;
}
&&Referencer::template lists<T>;

} // namespace detail::input

// The checks run in a fixed order: the type first, so that an argument that may
// be one of several types is told apart by it; then the id. A failure before
// the lookup leaves the pointer untouched; a failed lookup leaves it empty.
template <ValueInputArchive A, class T>
requires detail::input::ListsType<typename A::ReferencerType, T>
void load(A& ar, std::shared_ptr<const T>& pointer)
{
    SharedPtrReference reference;
    ar(reference);
    if (reference.type != referenceTypeName<T>()) {
        throw NKCerealException("Error loading shared_ptr: invalid type");
    }
    if (reference.referenceId < -1) {
        throw NKCerealException("Error loading shared_ptr: id negative, but not -1 for nullptr");
    }
    if (reference.referenceId == -1) {
        if (A::template DisallowsNull<std::shared_ptr<const T>>::value) {
            throw NKCerealException("Error loading invalid shared_ptr");
        }
        pointer.reset();
        return;
    }
    const auto* referencer = ar.referencer();
    pointer = referencer != nullptr ? referencer->template findPointer<T>(reference.referenceId)
                                    : std::shared_ptr<const T>();
    if (!pointer) {
        throw NKCerealException("Error loading shared_ptr: invalid id");
    }
}

} // namespace nkqtbase
