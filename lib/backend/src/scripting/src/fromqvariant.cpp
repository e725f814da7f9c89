/*
 * Unwraps script values into plain variants and loads byte arrays, either from a view or through
 * the shared archive frame.
 */
#include "fromqvariant.h"

#include "scriptbytes.h"

#include <QJSValue>

#include <optional>
#include <utility>

namespace kelo::backend::detail {

QVariant plainScriptValue(const QVariant& value)
{
    return value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

template <> QByteArray fromQVariant<QByteArray>(ApiReferencer* referencer, const QVariant& value)
{
    // A view's bytes are returned here directly; the archive is used only when bytesOfView yields
    // nothing.
    if (std::optional<QByteArray> view = bytesOfView(value)) {
        return std::move(*view);
    }
    return loadScriptValue<QByteArray, QByteArray>(referencer, value);
}

} // namespace kelo::backend::detail
