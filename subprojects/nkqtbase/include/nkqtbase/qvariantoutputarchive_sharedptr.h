#pragma once
// Value output archive save of shared objects that scripts hold by reference:
// the object is listed in the archive's referencer, and the tree receives a
// reference naming the pointer type and the object's id.

#include <nkcore/nkexception.h>
#include <nkqtbase/qvariantoutputarchive_stack.h>
#include <nkqtbase/sharedobjectreference.h>

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>

namespace nkqtbase {

namespace detail::output {

template <class Referencer, class T>
concept ReferencerListing = requires
{
    {
        Referencer::template lists<T>
        } -> std::convertible_to<bool>;
}
&&Referencer::template lists<T>;

} // namespace detail::output

// Only the types the archive's referencer lists can be written; a null pointer
// is written with id -1 and lists nothing.
template <ValueOutputArchive A, class T>
requires detail::output::ReferencerListing<typename A::ReferencerType, T>
void save(A& ar, const std::shared_ptr<const T>& pointer)
{
    SharedPtrReference reference { referenceTypeName<T>(), -1 };
    if (pointer) {
        auto* referencer = ar.referencer();
        if (referencer == nullptr) {
            throw NKCerealException("Error saving shared_ptr: no referencer");
        }
        const auto id = referencer->reference(pointer);
        // A wrapped id would name another object, or none, when read back.
        if (id > std::numeric_limits<std::int32_t>::max()) {
            throw NKCerealException("Error saving shared_ptr: id out of range");
        }
        reference.referenceId = static_cast<std::int32_t>(id);
    }
    ar(reference);
}

} // namespace nkqtbase
