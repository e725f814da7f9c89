/*
 * Gives each table type its class version and a text key that contains it, and takes such keys
 * apart again. The versions lie in an array indexed by the type's number and filled at compile
 * time from the list of types. A number outside the enumeration yields zero or an empty key, and a
 * malformed key an empty optional.
 */
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/base/data/usertables/tabletypelist.h>
#include <nkcore/classversions.h>

#include <QStringList>

#include <array>
#include <cstddef>

namespace kelo::rowapi {

namespace {

constexpr std::size_t typeCount = nkenum::count<Type>();

// A row's class version is its table's version, both taken from the one
// table of class versions.
#define KELO_ROWAPI_TABLE_VERSION(name) ::nkcore::classVersionOf("kelo::rowapi::Row<kelo::rowapi::Type::" #name ">"),
// The list has to name the types in the order of the enumeration, because the lookup goes by
// position.
constexpr std::array<std::uint32_t, typeCount> versions { KELO_ROWAPI_TABLE_TYPES(KELO_ROWAPI_TABLE_VERSION) };
#undef KELO_ROWAPI_TABLE_VERSION

// The sign is tested before the cast to an unsigned size, and callers rely on this check before
// they index the array.
constexpr bool isType(Type type) noexcept
{
    const auto n = static_cast<std::int32_t>(type);
    return n >= 0 && static_cast<std::size_t>(n) < typeCount;
}

std::optional<std::int32_t> nonNegativeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::uint32_t tableVersion(Type type) noexcept
{
    return isType(type) ? versions[static_cast<std::size_t>(type)] : 0;
}

// Versions count from 0, so a table at version 3 has had four of them.
std::int32_t versionCount(Type type) noexcept
{
    return isType(type) ? static_cast<std::int32_t>(tableVersion(type)) + 1 : 0;
}

std::optional<Type> typeFromName(std::string_view name) noexcept
{
    for (const auto& entry : typeNames) {
        if (entry.name.size() == name.size() && entry.name == name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// The third part is fixed at 0 here, though parseTableKey accepts other numbers there.
QString tableKey(Type type)
{
    if (!isType(type)) {
        return {};
    }
    const std::string_view name = typeName(type);
    return QStringLiteral("table_%1_%2_%3")
        .arg(QString::fromLatin1(name.data(), static_cast<int>(name.size())))
        .arg(0)
        .arg(tableVersion(type));
}

// The key must split into exactly four parts, so a type name with an underscore could not be read
// back. The version is returned as found, not compared with the current one: a key that ends in 2
// parses even when the table is at 3.
std::optional<ParsedTableKey> parseTableKey(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('_'));
    if (parts.size() != 4 || parts[0] != QLatin1String("table")) {
        return std::nullopt;
    }
    const QByteArray name = parts[1].toUtf8();
    const std::optional<Type> type
        = typeFromName(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
    if (!type) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> major = nonNegativeNumber(parts[2]);
    const std::optional<std::int32_t> version = nonNegativeNumber(parts[3]);
    if (!major || !version) {
        return std::nullopt;
    }
    return ParsedTableKey { *type, *major, *version };
}

} // namespace kelo::rowapi
