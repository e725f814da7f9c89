#include <nkqtbase/numericsetting.h>

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <spdlog/spdlog.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace nkqtbase {

namespace {

// The stored value as the user wrote it; nothing when the key is not set. A
// text with commas is read by the store as a list of texts.
std::optional<QString> storedText(const char* key)
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    const QVariant value = store.value(QLatin1String(key));
    if (!value.isValid()) {
        return std::nullopt;
    }
    if (value.userType() == QMetaType::QStringList) {
        return value.toStringList().join(QStringLiteral(", "));
    }
    return value.toString();
}

template <class T> void warnNotTaken(const char* key, const QString& text, const char* kind, T min, T max, T fallback)
{
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> warned;
    const std::string value = text.toStdString();
    {
        const std::lock_guard lock(mutex);
        if (!warned.emplace(key, value).second) {
            return;
        }
    }
    spdlog::warn("Program setting {}: the value \"{}\" is not taken (it is no {} from {} to {}); the default {} is in "
                 "force",
        key, value, kind, min, max, fallback);
}

} // namespace

std::int64_t wholeNumberSetting(const char* key, std::int64_t defaultValue, std::int64_t min, std::int64_t max)
{
    const std::optional<QString> text = storedText(key);
    if (!text) {
        return defaultValue;
    }
    bool ok = false;
    const qlonglong value = text->trimmed().toLongLong(&ok, 10);
    if (ok && value >= min && value <= max) {
        return value;
    }
    warnNotTaken(key, *text, "whole number", min, max, defaultValue);
    return defaultValue;
}

double numberSetting(const char* key, double defaultValue, double min, double max)
{
    const std::optional<QString> text = storedText(key);
    if (!text) {
        return defaultValue;
    }
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (ok && std::isfinite(value) && value >= min && value <= max) {
        return value;
    }
    warnNotTaken(key, *text, "number", min, max, defaultValue);
    return defaultValue;
}

} // namespace nkqtbase
