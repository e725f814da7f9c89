/*
 * Turns a script object into GuiData in two stages: the envelope's "type" and "content" are
 * checked first, then an archive reads the content into a graphRep record, with the referencer at
 * hand to resolve references.
 */
#include "scripting/guidataloader.h"

#include "scripting/archiveconfigurations.h"
#include "scripting/conversionexception.h"

#include "nkqtbase/qvariantinputarchive.h"

#include "nkenum/nkenum.h"

#include <QJSValue>

namespace kelo::backend::detail {

using namespace kelo::api::internal;

kelo::api::internal::GuiData guiDataFromQVariant(const QVariant& value, ApiReferencer* referencer)
{
    const auto refuse = [] { return ConversionException(typeid(GuiDataVariant)); };
    const QVariant plain = value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    if (plain.userType() != QMetaType::QVariantMap) {
        throw refuse();
    }
    const QVariantMap map = plain.toMap();
    const QVariant type = map.value(QStringLiteral("type"));
    const QVariant content = map.value(QStringLiteral("content"));
    // A missing key gives an invalid QVariant and fails the kind checks. An unknown type name
    // gives an empty optional, which is unequal to graphRep and so is refused too.
    if (type.userType() != QMetaType::QString || content.userType() != QMetaType::QVariantMap
        || nkenum::tryFromString<GuiDataType>(type.toString().toStdString()) != GuiDataType::graphRep) {
        throw refuse();
    }
    GuiDataContent<GuiDataType::graphRep> record;
    try {
        Api<nkqtbase::QVariantInputArchive> ar(content, referencer);
        ar(static_cast<PrivateGuiDataGraphRep&>(record));
    } catch (...) {
        // Whatever the archive throws is replaced, so a half-read record never leaves this
        // function.
        throw refuse();
    }
    return GuiData(std::move(record));
}

} // namespace kelo::backend::detail
