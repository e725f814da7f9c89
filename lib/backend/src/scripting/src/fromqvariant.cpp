#include "fromqvariant.h"

#include <QJSValue>

namespace kelo::backend::detail {

QVariant plainScriptValue(const QVariant& value)
{
    return value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

} // namespace kelo::backend::detail
