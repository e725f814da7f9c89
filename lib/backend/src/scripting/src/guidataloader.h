#pragma once
// GUI data read from a script value.

#include "fromqvariant.h"

#include <kelo/base/api/internal/guidata.h>
#include <kelo/scripting/apireferencer.h>

#include <QVariant>

namespace kelo::backend::detail {

// {"type": "graphRep", "content": graph representation}; references resolve
// through the referencer. The value itself must be a map: unlike a record, it
// is not taken from the first element of a list. Any failure throws
// ConversionException naming the data variant.
kelo::api::internal::GuiData guiDataFromQVariant(const QVariant& value, ApiReferencer* referencer);

template <>
inline kelo::api::internal::GuiData fromQVariant<kelo::api::internal::GuiData>(
    ApiReferencer* referencer, const QVariant& value)
{
    return guiDataFromQVariant(value, referencer);
}

} // namespace kelo::backend::detail
