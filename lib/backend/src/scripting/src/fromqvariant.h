#pragma once
// The loaders of script arguments. Every argument is read by the same frame:
// the value is copied into a script-API archive and the native type reads
// itself from it by its own serialisation. Whatever goes wrong inside, the
// caller sees one ConversionException naming the native type; a value nested
// too deeply to read is NestedTooDeep.

#include "archiveconfigurations.h"
#include "scriptobject.h"

#include <kelo/scripting/apireferencer.h>
#include <kelo/scripting/conversionexception.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/refusedvalue.h>
#include <nkqtbase/unknownenumname.h>

#include <QString>
#include <QVariant>

#include <string>
#include <typeinfo>
#include <utility>

namespace kelo::backend::detail {

// Script objects and arrays may arrive wrapped as QJSValue; the archive reads
// the plain QVariant tree, the one the engine's own conversion gives, except
// that a typed array or DataView is the bytes it views wherever it stands, as
// an ArrayBuffer is its bytes (see plainscriptvalue.cpp).
QVariant plainScriptValue(const QVariant& value);

// Loads Form from the script value and reports a failure under the native
// type Reported (the type the script API documents for the argument), with
// the place inside the value where reading stopped.
template <class Form, class Reported> Form loadScriptValue(ApiReferencer* referencer, const QVariant& value)
{
    std::string field;
    std::string found;
    const QVariant plain = plainScriptValue(value);
    try {
        Api<nkqtbase::QVariantInputArchive> ar(plain, referencer);
        try {
            Form result {};
            ar(result);
            ar.nextListElement();
            return result;
        } catch (const nkqtbase::RefusedValue& refused) {
            // A value of the right form that its type refuses: what it is says why.
            field = ar.position();
            found = refused.what();
        } catch (const nkqtbase::UnknownEnumName& unknown) {
            // A text where an enumerator's name belongs: the names it may be.
            field = ar.position();
            found = unknown.found();
        } catch (...) {
            // The archive's own reason is dropped: the wrapper names the
            // argument, the field and what it held.
            field = ar.position();
            found = ar.foundKind();
        }
    } catch (...) {
    }
    throw ConversionException(typeid(Reported), &value, std::move(field), std::move(found));
}

// Loads T from the script value. referencer resolves object references; it may
// be null where T holds none.
template <class T> T fromQVariant(ApiReferencer* referencer, const QVariant& value)
{
    return loadScriptValue<T, T>(referencer, value);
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
    } catch (const ConversionException& e) {
        throw ConversionException(typeid(kelo::ScriptObject<void>), &value, e.field(), e.found());
    }
}

} // namespace kelo::backend::detail
