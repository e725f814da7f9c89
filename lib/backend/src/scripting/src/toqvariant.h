#pragma once
// The conversion of a script method's native result into the one QVariant that
// the script engine hands to the script. Every result runs through the value
// output archive: records become maps keyed by member name, sequences lists,
// enums their names, an absent value the invalid QVariant (undefined).
//
// Two configurations: results that hold no native object use a stateless
// referencer made for the one call; results that hold native objects are
// written with the engine's referencer, which lists the objects and hands
// the script their handles.

#include "archiveconfigurations.h"
#include "constreferencer.h"
#include "serviceresults.h"

#include <kelo/scripting/apireferencer.h>
#include <nkcore/nkstd/vector.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cereal/types/vector.hpp>

#include <optional>
#include <string>

namespace kelo::backend::detail {

template <class T> QVariant toQVariant(const ConstReferencer& referencer, const T& value)
{
    QVariant result;
    {
        // The archive asks for a mutable referencer; this one has no state.
        ConstReferencer own = referencer;
        ConstRef<nkqtbase::QVariantOutputArchive> ar(result, &own);
        ar(value);
    } // the archive hands over the tree here
    return result;
}

template <class T> QVariant toQVariant(const T& value)
{
    return toQVariant(ConstReferencer {}, value);
}

template <class T> QVariant toQVariantWithReferencer(ApiReferencer& referencer, const T& value)
{
    QVariant result;
    {
        Api<nkqtbase::QVariantOutputArchive> ar(result, &referencer);
        ar(value);
    }
    return result;
}

// Results that may be absent; the script receives an absent one as undefined.
inline QVariant toQVariantBytesOrUndefined(const std::optional<QByteArray>& bytes)
{
    return toQVariant(bytes);
}
inline QVariant toQVariantStringOrUndefined(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}
inline QVariant toQVariantIntOrUndefined(const std::optional<int>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// The plain and service results of the script objects, made once in
// toqvariant.cpp rather than in every object's translation unit.
extern template QVariant toQVariant(const ConstReferencer&, const bool&);
extern template QVariant toQVariant(const ConstReferencer&, const int&);
extern template QVariant toQVariant(const ConstReferencer&, const double&);
extern template QVariant toQVariant(const ConstReferencer&, const QString&);
extern template QVariant toQVariant(const ConstReferencer&, const std::string&);
extern template QVariant toQVariant(const ConstReferencer&, const QByteArray&);
extern template QVariant toQVariant(const ConstReferencer&, const std::optional<QString>&);
extern template QVariant toQVariant(const ConstReferencer&, const std::optional<QByteArray>&);
extern template QVariant toQVariant(const ConstReferencer&, const nkstd::vector<QString>&);
extern template QVariant toQVariant(const ConstReferencer&, const std::optional<nkstd::vector<QVariantMap>>&);
extern template QVariant toQVariant(const ConstReferencer&, const HttpReply&);
extern template QVariant toQVariant(const ConstReferencer&, const kelo::ProgramVersion&);

} // namespace kelo::backend::detail
