#include <nkqtbase/abandonedlock.h>
#include <nkqtbase/settings.h>

#include <QCoreApplication>
#include <QSettings>
#include <QVariant>

#include <array>
#include <cstddef>
#include <type_traits>

namespace nkqtbase {

namespace {

// Opened afresh for every call, so each call sees what the previous one wrote;
// Qt writes the changes back when the object goes.
class Store : public QSettings {
public:
    explicit Store(QSettings::Format format)
        : QSettings(
            format, QSettings::UserScope, QCoreApplication::organizationName(), QCoreApplication::applicationName())
    {
    }
};

constexpr auto iniStore = QSettings::IniFormat;
constexpr auto nativeStore = QSettings::NativeFormat;

constexpr std::array<const char*, 1> byteArrayKeys = { "table_cache_data" };
constexpr std::array<const char*, 1> stringListKeys = { "lines" };
constexpr std::array<const char*, 8> stringKeys = {
    "tube_profile_geometry_dialog_rect_id",
    "tube_profile_geometry_dialog_rect_name",
    "tube_profile_geometry_dialog_rect_description",
    "tube_profile_geometry_dialog_circ_id",
    "tube_profile_geometry_dialog_circ_name",
    "tube_profile_geometry_dialog_circ_description",
    "database_table_cache_checksum",
    "sheet_price_wizard_last_sheet_material_text",
};
constexpr std::array<const char*, 1> boolKeys = { "table_cache_available" };

template <class Setting, std::size_t N>
QString fullKey(const char* group, const std::array<const char*, N>& names, Setting setting)
{
    const auto raw = static_cast<std::underlying_type_t<Setting>>(setting);
    const char* name = raw >= 0 && static_cast<std::size_t>(raw) < N ? names[static_cast<std::size_t>(raw)] : "";
    return QString::fromLatin1(group) + QLatin1Char('/') + QString::fromLatin1(name);
}

template <class T> T readValue(QSettings::Format format, const QString& key, const T& defaultValue)
{
    const Store store(format);
    QVariant value = store.value(key, QVariant::fromValue(defaultValue));
    if (value.userType() == qMetaTypeId<T>()) {
        return value.value<T>();
    }
    if (value.convert(qMetaTypeId<T>())) {
        return value.value<T>();
    }
    return T {};
}

template <class T> void writeValue(QSettings::Format format, const QString& key, const T& value)
{
    Store store(format);
    store.setValue(key, QVariant::fromValue(value));
}

} // namespace

QString settingsKey(ByteArraySetting setting)
{
    return fullKey("ByteArrayIni", byteArrayKeys, setting);
}

QString settingsKey(StringListSetting setting)
{
    return fullKey("StringListCommandLineHistory", stringListKeys, setting);
}

QString settingsKey(StringSetting setting)
{
    return fullKey("String", stringKeys, setting);
}

QString settingsKey(BoolSetting setting)
{
    return fullKey("BoolCache", boolKeys, setting);
}

QByteArray getSetting(ByteArraySetting setting, const QByteArray& defaultValue)
{
    return readValue(iniStore, settingsKey(setting), defaultValue);
}

QStringList getSetting(StringListSetting setting, const QStringList& defaultValue)
{
    return readValue(iniStore, settingsKey(setting), defaultValue);
}

QString getSetting(StringSetting setting, const QString& defaultValue)
{
    return readValue(nativeStore, settingsKey(setting), defaultValue);
}

bool getSetting(BoolSetting setting, bool defaultValue)
{
    return readValue(nativeStore, settingsKey(setting), defaultValue);
}

void setSetting(ByteArraySetting setting, const QByteArray& value)
{
    writeValue(iniStore, settingsKey(setting), value);
}

void setSetting(StringListSetting setting, const QStringList& value)
{
    writeValue(iniStore, settingsKey(setting), value);
}

void setSetting(StringSetting setting, const QString& value)
{
    writeValue(nativeStore, settingsKey(setting), value);
}

void setSetting(BoolSetting setting, bool value)
{
    writeValue(nativeStore, settingsKey(setting), value);
}

void resetSettings()
{
    {
        Store native(nativeStore);
        native.clear();
    }
    {
        Store ini(iniStore);
        ini.remove(QString()); // an empty key removes every key of the store
    }
    Store native(nativeStore);
    native.sync();
}

QStringList removeAbandonedSettingsLocks()
{
    QStringList removed;
    for (const auto format : { nativeStore, iniStore }) {
        const QString lockFileName = Store(format).fileName() + QStringLiteral(".lock");
        if (removeAbandonedLockFile(lockFileName)) {
            removed << lockFileName;
        }
    }
    return removed;
}

} // namespace nkqtbase
