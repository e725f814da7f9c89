#include "connectionproperties.h"

#include <nkcore/nkexception.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelo::backend::detail {

namespace {

QString braced(const QString& value);

// Only values that could end their pair or open a braced one need the braces;
// some drivers take plain values literally.
QString quoted(const QString& value)
{
    static const QString special = QStringLiteral(";{}=");
    const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); })
        && value.trimmed() == value;
    return plain ? value : braced(value);
}

QString braced(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

} // namespace

std::int32_t portNumber(const QVariant& value)
{
    bool ok = false;
    double number = 0.0;
    if (value.userType() == QMetaType::QString) {
        number = value.toString().toInt(&ok);
    } else if (value.userType() != QMetaType::Bool) {
        // A boolean would convert to 0 or 1, which is no port a script meant.
        number = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(number) || number != std::trunc(number)
        || number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        throw NKCerealException("No conversion to int");
    }
    return static_cast<std::int32_t>(number);
}

QString odbcConnectionString(const ConnectionProperties& properties, const QString& odbcDriver)
{
    return QStringLiteral("DRIVER=") + braced(odbcDriver) + QStringLiteral(";SERVER=") + quoted(properties.hostName)
        + QStringLiteral(";DATABASE=") + quoted(properties.databaseName) + QStringLiteral(";PORT=")
        + QString::number(properties.port) + QStringLiteral(";UID=") + quoted(properties.userName)
        + QStringLiteral(";PWD=") + quoted(properties.password);
}

} // namespace kelo::backend::detail
