#include <kelo/base/data/usertables/tablekeys.h>

#include <QStringList>

#include <array>
#include <cstddef>

namespace kelo::rowapi {

namespace {

constexpr std::size_t typeCount = nkenum::count<Type>();

constexpr std::array<std::uint8_t, typeCount> versions = [] {
    std::array<std::uint8_t, typeCount> v {};
    for (int t : { 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 17, 26, 28, 30, 31 }) {
        v[static_cast<std::size_t>(t)] = 1;
    }
    for (int t : { 13, 14, 15, 22, 24, 25 }) {
        v[static_cast<std::size_t>(t)] = 2;
    }
    v[static_cast<std::size_t>(Type::sheet)] = 3;
    return v;
}();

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
