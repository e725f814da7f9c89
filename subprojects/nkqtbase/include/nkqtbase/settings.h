#pragma once
// The few typed values kept between runs. Each enum holds the settings of one
// value type; the INI store and the platform's native store are addressed by
// the application's organisation and application names.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nkqtbase {

// INI store, group "ByteArrayIni".
enum class ByteArraySetting {
    table_cache_data = 0,
};

// INI store, group "StringListCommandLineHistory".
enum class StringListSetting {
    lines = 0,
};

// Native store, group "String".
enum class StringSetting {
    tube_profile_geometry_dialog_rect_id = 0,
    tube_profile_geometry_dialog_rect_name = 1,
    tube_profile_geometry_dialog_rect_description = 2,
    tube_profile_geometry_dialog_circ_id = 3,
    tube_profile_geometry_dialog_circ_name = 4,
    tube_profile_geometry_dialog_circ_description = 5,
    database_table_cache_checksum = 6,
    sheet_price_wizard_last_sheet_material_text = 7,
};

// Native store, group "BoolCache".
enum class BoolSetting {
    table_cache_available = 0,
};

// "<group>/<key>"; a value that is no enumerator gives "<group>/".
QString settingsKey(ByteArraySetting setting);
QString settingsKey(StringListSetting setting);
QString settingsKey(StringSetting setting);
QString settingsKey(BoolSetting setting);

// The stored value, converted when it has another type; the default when
// nothing is stored; an empty value (false) when the stored value does not
// convert. Never fails.
QByteArray getSetting(ByteArraySetting setting, const QByteArray& defaultValue);
QStringList getSetting(StringListSetting setting, const QStringList& defaultValue);
QString getSetting(StringSetting setting, const QString& defaultValue);
bool getSetting(BoolSetting setting, bool defaultValue);

// Write errors of the store are ignored.
void setSetting(ByteArraySetting setting, const QByteArray& value);
void setSetting(StringListSetting setting, const QStringList& value);
void setSetting(StringSetting setting, const QString& value);
void setSetting(BoolSetting setting, bool value);

// Wipes both stores.
void resetSettings();

// Removes the lock files of both stores that a program left empty as it ended
// inside a write (removeAbandonedLockFile): every later write would wait half
// a minute for them. The names of the files removed.
QStringList removeAbandonedSettingsLocks();

} // namespace nkqtbase
