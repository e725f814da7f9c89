/*
 * Compares a request's Host and Origin fields, as text, with the server's address and port and
 * with a list of origins. isOwnOrigin() strips the scheme and leaves the rest to hostAllowed(),
 * while originAllowed() takes a list such as configuredAllowedOrigins() returns. No state is kept
 * between calls.
 */
#include "requestorigin.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <cctype>
#include <string>

namespace kelo::cli {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        // The cast matters: std::tolower() is undefined for negative values, which a plain char
        // can hold.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

bool hostAllowed(std::string_view host, std::string_view localAddress, std::uint16_t port)
{
    if (host.empty()) {
        return true;
    }
    std::string_view name = host;
    std::string_view portText;
    if (name.front() == '[') {
        const auto close = name.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        // "[::1]:8080" splits into the name "::1" and the port text ":8080"; the brackets keep the
        // address's own colons apart from the port's.
        portText = name.substr(close + 1);
        name = name.substr(1, close - 1);
        if (!portText.empty() && portText.front() != ':') {
            return false;
        }
    } else if (const auto colon = name.rfind(':'); colon != std::string_view::npos) {
        portText = name.substr(colon);
        name = name.substr(0, colon);
    }
    // The port is compared as text, so for port 8080 both ":08080" and a lone ":" are refused.
    if (!portText.empty() && (portText.substr(1) != std::to_string(port))) {
        return false;
    }
    return equalsIgnoringCase(name, "localhost") || equalsIgnoringCase(name, localAddress);
}

bool originAllowed(bool hasOrigin, std::string_view origin, const QStringList& allowed)
{
    if (!hasOrigin) {
        return true;
    }
    QString text = QString::fromUtf8(origin.data(), static_cast<int>(origin.size())).trimmed();
    if (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    return std::any_of(allowed.begin(), allowed.end(), [&text](QString entry) {
        entry = entry.trimmed();
        if (entry.endsWith(QLatin1Char('/'))) {
            entry.chop(1);
        }
        // An entry that is blank after trimming matches nothing, not even an empty Origin field.
        return !entry.isEmpty() && entry.compare(text, Qt::CaseInsensitive) == 0;
    });
}

bool isOwnOrigin(std::string_view origin, std::string_view localAddress, std::uint16_t port)
{
    constexpr std::string_view scheme = "http://";
    if (origin.size() <= scheme.size() || !equalsIgnoringCase(origin.substr(0, scheme.size()), scheme)) {
        return false;
    }
    std::string_view host = origin.substr(scheme.size());
    if (!host.empty() && host.back() == '/') {
        host.remove_suffix(1);
    }
    // Without a port the origin means port 80.
    const bool hasPort = host.rfind(':') != std::string_view::npos && host.back() != ']';
    // "[::1]" contains colons but ends in a bracket, so it counts as having no port.
    return (hasPort || port == 80) && hostAllowed(host, localAddress, port);
}

QStringList configuredAllowedOrigins()
{
    const QVariant value = QSettings().value(QLatin1String(allowedOriginsSettingKey));
    // A list in the settings file, or one text with commas.
    QStringList origins = value.toStringList();
    // Only a single entry is split; blanks around the pieces remain, and originAllowed() trims
    // them.
    if (origins.size() == 1) {
        origins = origins.front().split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    return origins;
}

} // namespace kelo::cli
