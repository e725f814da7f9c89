#include "scripting/fromqvariant.h"

#include <QJSValue>

namespace kelo::backend::detail {

template <> QString fromQVariant<QString>(const QVariant& value)
{
    // Script objects and arrays arrive wrapped as QJSValue, which has no text
    // form; null converts to an empty text in Qt but is no text either.
    if (value.userType() == QMetaType::Nullptr || !value.canConvert<QString>()) {
        throw ConversionException(typeid(QString));
    }
    return value.toString();
}

template <> kelo::ScriptObject<void> fromQVariant<kelo::ScriptObject<void>>(const QVariant& value)
{
    // Script objects and arrays arrive wrapped as QJSValue; of those only
    // plain objects become maps (arrays become lists, functions nothing).
    const QVariant plain = value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    if (plain.userType() != QMetaType::QVariantMap) {
        throw ConversionException(typeid(kelo::ScriptObject<void>));
    }
    return kelo::ScriptObject<void> { plain.toMap() };
}

} // namespace kelo::backend::detail
