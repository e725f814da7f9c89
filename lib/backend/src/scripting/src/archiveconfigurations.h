#pragma once
// The configurations of the QVariant value archives that the script API and
// the document-graph hooks use; each applies to either archive:
// ConstRef<nkqtbase::QVariantOutputArchive>, Api<nkqtbase::QVariantInputArchive>.

#include "constreferencer.h"
#include "disallowinvalidptr.h"
#include "isforward.h"

#include <kelo/scripting/apireferencer.h>
#include <nkqtbase/archiveconfigurations.h>

namespace kelo::backend {

// Script-API results that hold no object reference (output only).
template <template <class, template <class> class, template <class> class, template <class> class, bool, bool>
    class Archive>
using ConstRef
    = Archive<detail::ConstReferencer, nkqtbase::detail::AlwayFalseImpl, IsForward, DisallowInvalidPtr, false, false>;

// Script-API arguments and results that may hold object references. An
// argument or member that should be a list and is none fails conversion: read
// as an empty list, a call would succeed on nothing. So does a number given
// as a boolean or as text that is no number (read as 1, 0 or 0, a call would
// compute with a value nobody gave), and an integer that is not whole or out
// of its range.
template <template <class, template <class> class, template <class> class, template <class> class, bool, bool>
    class Archive>
using Api = Archive<ApiReferencer, nkqtbase::detail::AlwayFalseImpl, IsForward, DisallowInvalidPtr, false, true>;

// Values exchanged with the document-graph hook scripts.
template <template <class, template <class> class, template <class> class, template <class> class, bool, bool>
    class Archive>
using Fwd = Archive<nkqtbase::SharedPtrReferencer<>, nkqtbase::detail::AlwayFalseImpl, IsForward,
    nkqtbase::detail::AlwayFalseImpl, false, false>;

} // namespace kelo::backend
