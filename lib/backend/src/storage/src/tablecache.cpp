#include "tablekeyselection.h"

#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tableblobarchive.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/storage/auxdata.h>
#include <kelo/storage/tablecache.h>
#include <nkqtbase/settings.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cereal/types/variant.hpp>

#include <array>

namespace kelo::backend {

namespace {

const QString dataKey = QStringLiteral("ByteArrayIni/table_cache_data");

QString checksum(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

} // namespace

QByteArray encodeTableCache(const TableCacheSnapshot& snapshot)
{
    std::array<const rowapi::AnyTable*, tableTypeCount> firstOfType {};
    for (const rowapi::AnyTable& table : snapshot.tables) {
        if (firstOfType[table.index()] == nullptr) {
            firstOfType[table.index()] = &table;
        }
    }
    nkstd::vector<TableCacheEntry> entries;
    entries.reserve(tableTypeCount);
    for (std::size_t type = 0; type < tableTypeCount; ++type) {
        const auto tableType = static_cast<rowapi::Type>(type);
        const std::optional<QString> stamp = stampOf(snapshot.keyValueState, rowapi::tableKey(tableType));
        if (firstOfType[type] != nullptr && stamp) {
            entries.push_back(TableCacheEntry {
                *firstOfType[type], 0, static_cast<std::int32_t>(rowapi::tableVersion(tableType)), *stamp });
        }
    }
    QByteArray data;
    {
        kelo::detail::TableBlobOutputArchive archive(data);
        archive(entries, snapshot.login, snapshot.databaseName, snapshot.programVersion);
    }
    return data;
}

rowapi::AnyTables decodeTableCache(const QByteArray& data, const TableCacheSnapshot& snapshot) noexcept
{
    try {
        nkstd::vector<TableCacheEntry> entries;
        QString login;
        QString databaseName;
        QString programVersion;
        {
            kelo::detail::TableBlobInputArchive archive(data.constData(), static_cast<std::size_t>(data.size()));
            archive(entries, login, databaseName, programVersion);
        }
        if (login != snapshot.login || databaseName != snapshot.databaseName
            || programVersion != snapshot.programVersion) {
            return {};
        }
        std::array<TableCacheEntry*, tableTypeCount> firstOfType {};
        for (TableCacheEntry& entry : entries) {
            if (firstOfType[entry.table.index()] == nullptr) {
                firstOfType[entry.table.index()] = &entry;
            }
        }
        rowapi::AnyTables tables;
        for (std::size_t type = 0; type < tableTypeCount; ++type) {
            TableCacheEntry* entry = firstOfType[type];
            if (entry == nullptr) {
                continue;
            }
            const auto tableType = static_cast<rowapi::Type>(type);
            const std::optional<QString> stamp = stampOf(snapshot.keyValueState, rowapi::tableKey(tableType));
            if (entry->format == 0 && entry->version == static_cast<std::int32_t>(rowapi::tableVersion(tableType))
                && stamp && *stamp == entry->stamp) {
                tables.push_back(std::move(entry->table));
            }
        }
        return tables;
    } catch (...) {
        return {};
    }
}

rowapi::AnyTables readTableCache(const TableCacheSnapshot& snapshot) noexcept
{
    try {
        if (!nkqtbase::getSetting(nkqtbase::BoolSetting::table_cache_available, false)) {
            return {};
        }
        const QSettings store(tableCacheDataPath(), QSettings::IniFormat);
        const QByteArray data = store.value(dataKey).toByteArray();
        const QString storedChecksum
            = nkqtbase::getSetting(nkqtbase::StringSetting::database_table_cache_checksum, QString());
        if (storedChecksum.isEmpty() || checksum(data) != storedChecksum) {
            return {};
        }
        return decodeTableCache(data, snapshot);
    } catch (...) {
        return {};
    }
}

void writeTableCache(const TableCacheSnapshot& snapshot) noexcept
{
    try {
        const QByteArray data = encodeTableCache(snapshot);
        nkqtbase::setSetting(nkqtbase::BoolSetting::table_cache_available, true);
        {
            const QString path = tableCacheDataPath();
            QDir().mkpath(QFileInfo(path).absolutePath());
            QSettings store(path, QSettings::IniFormat);
            store.setValue(dataKey, data);
            store.sync();
            if (store.status() != QSettings::NoError) {
                return; // without the checksum the next read rejects what is there
            }
        }
        nkqtbase::setSetting(nkqtbase::StringSetting::database_table_cache_checksum, checksum(data));
    } catch (...) {
        // Nothing stored beyond this point; the earlier checksum rejects the rest.
    }
}

QString tableCacheDataPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("table_cache.ini"));
}

void removeTableCacheData()
{
    QFile::remove(tableCacheDataPath());
}

} // namespace kelo::backend
