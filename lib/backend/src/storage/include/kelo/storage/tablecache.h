#pragma once
// The local table cache: the tables of the last complete load with the stamps
// their storage keys had, kept between runs so that unchanged tables need not
// be fetched again. Read and written on copies, so both may run on a pool
// thread.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/storage/storageclient.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelo::backend {

// No class version of its own: the cache layout has none.
struct TableCacheEntry {
    rowapi::AnyTable table;
    std::int32_t format = 0;
    std::int32_t version = 0;
    QString stamp;

    template <class Archive> void serialize(Archive& archive) { archive(table, format, version, stamp); }
};

// What a cache read or write works on, copied when the task starts.
struct TableCacheSnapshot {
    nkqtbase::StorageClient::KvStoreState keyValueState;
    QString login;
    QString databaseName;
    // "major.minor.patch"
    QString programVersion;
    // Written only: the tables to cache.
    rowapi::AnyTables tables;
};

// The cache data: the entries of the snapshot's tables whose current key the
// key-value state lists, then login, database name and program version.
QByteArray encodeTableCache(const TableCacheSnapshot& snapshot);

// The cached tables that still match the snapshot, in type order; empty on any
// mismatch or undecodable data. Never throws.
rowapi::AnyTables decodeTableCache(const QByteArray& data, const TableCacheSnapshot& snapshot) noexcept;

// Reads the stored cache and checks its checksum first.
rowapi::AnyTables readTableCache(const TableCacheSnapshot& snapshot) noexcept;

// Stores the availability flag, the data and then their checksum.
void writeTableCache(const TableCacheSnapshot& snapshot) noexcept;

// Runs writeTableCache on the global pool; nobody waits for it but the end of
// the program (its own end, and SIGTERM and SIGINT). The process must not end
// inside such a write: the settings write behind a lock file, and a process
// that ends between making that file and writing its owner into it leaves an
// empty lock, which Qt takes for held for half a minute (the program removes
// such a lock as it starts: nkqtbase::removeAbandonedLockFile).
void startTableCacheWrite(TableCacheSnapshot snapshot);

// Waits until no write started by startTableCacheWrite runs any more; the
// program calls it as it ends.
void finishTableCacheWrites();

// The file of the cache data, apart from the settings file: it can be large.
QString tableCacheDataPath();

// The cache data as the INI file at `path` holds it, read without parsing
// and unescaping the whole file as QSettings does; nothing when the file does
// not hold it in the form QSettings writes, and the reader falls back to
// QSettings.
std::optional<QByteArray> readTableCacheFile(const QString& path);

// Removes the cache data file; the settings reset clears the flag and checksum.
void removeTableCacheData();

} // namespace kelo::backend
