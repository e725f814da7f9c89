/*
 * Reads a script object into ConnectionProperties and builds an ODBC connection string from such a
 * record. Reading goes key by key through text() and int32(), which both fetch through required();
 * each failed check ends in refuse(), so the caller sees one exception type whichever key was
 * wrong.
 */
#include "scripting/connectionproperties.h"

#include "scripting/fromqvariant.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelo::backend::detail {

namespace {

[[noreturn]] void refuse()
{
    throw ConversionException(typeid(ConnectionProperties));
}

const QVariant& required(const QVariantMap& map, const char* key)
{
    // Only a missing key is refused here; the kind of the value is left to the caller. The
    // reference returned points into the map, which must outlive it.
    const auto it = map.constFind(QLatin1String(key));
    if (it == map.constEnd()) {
        refuse();
    }
    return *it;
}

QString text(const QVariantMap& map, const char* key)
{
    // The inner exception names QString; it is replaced by one naming the whole record.
    try {
        return fromQVariant<QString>(required(map, key));
    } catch (const ConversionException&) {
        refuse();
    }
}

std::int32_t int32(const QVariantMap& map, const char* key)
{
    const QVariant& value = required(map, key);
    bool ok = false;
    const double number = value.userType() == QMetaType::QString ? std::nan("") : value.toDouble(&ok);
    // 1433.0 passes, while 1433.5 and 2147483648 are refused. The range must be checked before the
    // cast, which is undefined for a double outside it.
    if (!ok || !std::isfinite(number) || number != std::trunc(number)
        || number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        refuse();
    }
    return static_cast<std::int32_t>(number);
}

QString braced(const QString& value);

// Only values that could end their pair or open a braced one need the braces;
// some drivers take plain values literally.
QString quoted(const QString& value)
{
    static const QString special = QStringLiteral(";{}=");
    // An empty value counts as plain and stays empty; "a;b" becomes "{a;b}".
    const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); })
        && value.trimmed() == value;
    return plain ? value : braced(value);
}

QString braced(const QString& value)
{
    QString escaped = value;
    // Doubling comes before the outer braces are added, or the closing one would be doubled too:
    // "a}b" becomes "{a}}b}".
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

} // namespace

ConnectionProperties connectionPropertiesFromQVariant(const QVariant& value)
{
    ScriptObject<void> object;
    try {
        object = fromQVariant<ScriptObject<void>>(value);
    } catch (const ConversionException&) {
        refuse();
    }
    const QVariantMap& map = object.value;
    ConnectionProperties properties;
    // A name that is no DatabaseType gives an empty optional.
    const auto type = nkenum::tryFromString<DatabaseType>(text(map, "databaseType").toStdString());
    if (!type) {
        refuse();
    }
    properties.databaseType = *type;
    properties.name = text(map, "name");
    properties.hostName = text(map, "hostName");
    properties.port = int32(map, "port");
    properties.databaseName = text(map, "databaseName");
    properties.userName = text(map, "userName");
    properties.password = text(map, "password");
    return properties;
}

QString odbcConnectionString(const ConnectionProperties& properties, const QString& odbcDriver)
{
    return QStringLiteral("DRIVER=") + braced(odbcDriver) + QStringLiteral(";SERVER=") + quoted(properties.hostName)
        + QStringLiteral(";DATABASE=") + quoted(properties.databaseName) + QStringLiteral(";PORT=")
        + QString::number(properties.port) + QStringLiteral(";UID=") + quoted(properties.userName)
        + QStringLiteral(";PWD=") + quoted(properties.password);
}

} // namespace kelo::backend::detail
