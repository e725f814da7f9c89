#pragma once
// Loaders of plain script arguments. Each throws ConversionException naming
// its type when the value has no form of that type.

#include "scripting/conversionexception.h"
#include "scripting/scriptobject.h"

#include <QString>
#include <QVariant>

namespace kelo::backend::detail {

template <class T> T fromQVariant(const QVariant& value);

// Any value with a text form: strings, numbers, booleans.
template <> QString fromQVariant<QString>(const QVariant& value);

// An object; arrays, texts, numbers, null and undefined are refused.
template <> kelo::ScriptObject<void> fromQVariant<kelo::ScriptObject<void>>(const QVariant& value);

} // namespace kelo::backend::detail
