#pragma once
// The policies of the QVariant value archives and the configurations of them
// that need nothing outside this library.
//
// Both archives (QVariantOutputArchive, QVariantInputArchive) take the same
// six parameters, in order: the referencer type; three per-type policies (one
// that no configuration sets, the forward policy and the null-reference
// policy); whether class versions are part of the form; and, for the input
// archive only, whether values must have the strict form (a sequence given as
// a list, a number as a number or the text of one, whole for an integer). A
// configuration names one choice of all six and is applied to either archive:
// PlainTrue<QVariantOutputArchive>.

#include <nkqtbase/sharedptrreferencer.h>

#include <type_traits>

namespace nkqtbase {

namespace detail {

// The policy that holds for no type.
template <class T> struct AlwayFalseImpl : std::false_type {
};

} // namespace detail

// Trees parsed from JSON text (input only).
template <template <class, template <class> class, template <class> class, template <class> class, bool, bool>
    class Archive>
using Plain = Archive<SharedPtrReferencer<>, detail::AlwayFalseImpl, detail::AlwayFalseImpl, detail::AlwayFalseImpl,
    false, false>;

// User-table rows and the tube profile geometry they hold, on their way to and
// from JSON text: the only configuration that writes class versions.
template <template <class, template <class> class, template <class> class, template <class> class, bool, bool>
    class Archive>
using PlainTrue = Archive<SharedPtrReferencer<>, detail::AlwayFalseImpl, detail::AlwayFalseImpl, detail::AlwayFalseImpl,
    true, false>;

} // namespace nkqtbase
