#pragma once
// The loaders of script arguments. Every argument is read by the same frame:
// the value is copied into a script-API archive and the native type reads
// itself from it by its own serialisation. Whatever goes wrong inside, the
// caller sees one ConversionException naming the native type.

#include "archiveconfigurations.h"
#include "scriptobject.h"

#include <kelo/scripting/apireferencer.h>
#include <kelo/scripting/conversionexception.h>
#include <nkqtbase/qvariantinputarchive.h>

#include <QString>
#include <QVariant>

#include <typeinfo>
#include <utility>

namespace kelo::backend::detail {

// Script objects and arrays may arrive wrapped as QJSValue; the archive reads
// the plain QVariant tree.
QVariant plainScriptValue(const QVariant& value);

// Loads T from the script value. referencer resolves object references; it may
// be null where T holds none.
template <class T> T fromQVariant(ApiReferencer* referencer, const QVariant& value)
{
    try {
        Api<nkqtbase::QVariantInputArchive> ar(plainScriptValue(value), referencer);
        T result {};
        ar(result);
        ar.nextListElement();
        return result;
    } catch (...) {
        // The reason is dropped: the wrapper names the type and the method.
        throw ConversionException(typeid(T));
    }
}

template <class T> T fromQVariant(const QVariant& value)
{
    return fromQVariant<T>(nullptr, value);
}

} // namespace kelo::backend::detail

namespace kelo::backend::detail {

// A free-form object is read whole, as a map: no list stands in for it.
template <>
inline kelo::ScriptObject<void> fromQVariant<kelo::ScriptObject<void>>(ApiReferencer* referencer, const QVariant& value)
{
    try {
        return kelo::ScriptObject<void> { fromQVariant<QVariantMap>(referencer, value) };
    } catch (...) {
        throw ConversionException(typeid(kelo::ScriptObject<void>));
    }
}

} // namespace kelo::backend::detail
