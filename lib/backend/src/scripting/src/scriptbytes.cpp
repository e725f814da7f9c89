#include "scriptbytes.h"

#include <QJSValue>

namespace kelo::backend::detail {

QByteArray bytesFromQVariant(const QVariant& value)
{
    if (!value.isValid() || value.userType() == qMetaTypeId<QJSValue>() || value.userType() == QMetaType::QVariantMap
        || value.userType() == QMetaType::QVariantList) {
        return {};
    }
    if (value.userType() == QMetaType::QString) {
        return value.toString().toUtf8();
    }
    return value.toByteArray();
}

} // namespace kelo::backend::detail
