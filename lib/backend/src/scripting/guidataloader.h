#pragma once
// GUI data read from a script value.

#include "api/internal/guidata.h"
#include "scripting/apireferencer.h"

#include <QVariant>

namespace kelo::backend::detail {

// {"type": "graphRep", "content": graph representation}; references resolve
// through the referencer. Any failure throws ConversionException naming the
// data variant.
kelo::api::internal::GuiData guiDataFromQVariant(const QVariant& value, ApiReferencer* referencer);

} // namespace kelo::backend::detail
