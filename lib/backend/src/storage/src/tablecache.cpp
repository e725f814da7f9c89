/*
 * Keeps a copy of the tables on disk between runs and hands back only what still matches the
 * store. A write encodes one table per type with its store stamp, saves the bytes in an INI file
 * and then saves their checksum in the settings. A read checks that checksum first, then login,
 * database name and program version, and last the version and stamp of each entry. Background
 * writes are counted under a mutex, so finishTableCacheWrites can wait for them. Reading and
 * writing are noexcept: a failure ends as an empty result or an unfinished write.
 */
#include "tablekeyselection.h"

#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tableblobarchive.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/storage/auxdata.h>
#include <kelo/storage/tablecache.h>
#include <nkqtbase/pooltask.h>
#include <nkqtbase/settings.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cereal/types/variant.hpp>
#include <openssl/evp.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

namespace kelo::backend {

namespace {

const QString dataKey = QStringLiteral("ByteArrayIni/table_cache_data");

// SHA-256 through the crypto library, several times faster than Qt's own on
// the megabytes of a cache.
QString checksum(const QByteArray& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), static_cast<std::size_t>(data.size()), digest, &length, EVP_sha256(), nullptr)
        != 1) {
        // An empty text stands for a failed digest. readTableCache turns away an empty stored
        // checksum, so a failure on either side never passes for a match.
        return {};
    }
    // fromRawData does not copy, but toHex does, before the local digest goes away. The 32 bytes
    // become 64 lower-case digits.
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
}

// Gives -1 for a character that is no hex digit, which ends the digit loop of the \x escape; 'b'
// and 'B' both give 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// Only the one line of the data key is looked at: an "@ByteArray(...)" value,
// quoted or not, with the escapes of the INI writer.
std::optional<QByteArray> readTableCacheFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    const QByteArray section = "[ByteArrayIni]\n";
    const QByteArray key = "\ntable_cache_data=";
    const QByteArray prefix = "@ByteArray(";
    // The header has to start a line. A file with CR LF line ends does not match and gives
    // nothing, so readTableCache goes on to read it through QSettings.
    const int sectionAt = text.startsWith(section) ? 0 : text.indexOf("\n" + section);
    if (sectionAt < 0) {
        return std::nullopt;
    }
    // The key text begins with a newline, so the search starts early enough to use the header's
    // own. With the header at 0 that newline is at 14, one before the section size of 15, and a
    // key right below the header is found.
    const int keyAt = text.indexOf(key, sectionAt + section.size() - 1);
    // The + 1 steps over the newline before this section's own header, which would otherwise be
    // found as the next section. A key behind the next header belongs to another section.
    const int nextSectionAt = text.indexOf("\n[", sectionAt + 1);
    if (keyAt < 0 || (nextSectionAt >= 0 && nextSectionAt < keyAt)) {
        return std::nullopt;
    }
    const char* cursor = text.constData() + keyAt + key.size();
    const char* const end = text.constData() + text.size();
    // Quoted when the value holds a character that ends a value or starts a
    // comment; the value then ends at the closing quote, else at the line's end.
    const bool quoted = cursor < end && *cursor == '"';
    if (quoted) {
        ++cursor;
    }
    // The length is compared first so that memcmp stays inside the text.
    if (end - cursor < prefix.size()
        || std::memcmp(cursor, prefix.constData(), static_cast<std::size_t>(prefix.size())) != 0) {
        return std::nullopt;
    }
    cursor += prefix.size();
    // Unescaping only shortens the text.
    QByteArray data(static_cast<int>(end - cursor), Qt::Uninitialized);
    char* const first = data.data();
    char* out = first;
    // The value has to end with the ')' that closes the prefix; it is cut off. For "ab)" three
    // characters were written and the result keeps two.
    const auto finish = [&]() -> std::optional<QByteArray> {
        if (out == first || out[-1] != ')') {
            return std::nullopt;
        }
        data.resize(static_cast<int>(out - first - 1));
        return data;
    };
    while (cursor < end) {
        const char c = *cursor++;
        // A bare quote can only be the closing one; quotes inside the value come escaped. In an
        // unquoted value it is an error.
        if (c == '"') {
            return quoted ? finish() : std::nullopt;
        }
        if (c == '\n' || c == '\r') {
            return quoted ? std::nullopt : finish();
        }
        if (c != '\\') {
            *out++ = c;
            continue;
        }
        if (cursor == end) {
            return std::nullopt;
        }
        const char escaped = *cursor++;
        switch (escaped) {
        case 'a':
            *out++ = '\a';
            break;
        case 'b':
            *out++ = '\b';
            break;
        case 'f':
            *out++ = '\f';
            break;
        case 'n':
            *out++ = '\n';
            break;
        case 'r':
            *out++ = '\r';
            break;
        case 't':
            *out++ = '\t';
            break;
        case 'v':
            *out++ = '\v';
            break;
        case '"':
        case '\'':
        case '?':
        case '\\':
            *out++ = escaped;
            break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // Takes all hex digits that follow: \x41 gives 4 * 16 + 1 = 65. A literal hex digit
            // right behind the escape must therefore be escaped itself. Stopping above 0xFF
            // rejects \x1ff and also keeps value from overflowing.
            for (; cursor < end && hexValue(*cursor) >= 0; ++cursor, ++digits) {
                value = value * 16 + hexValue(*cursor);
                if (value > 0xFF) {
                    return std::nullopt;
                }
            }
            if (digits == 0) {
                return std::nullopt;
            }
            *out++ = static_cast<char>(value);
            break;
        }
        // Octal digits may follow: a lone \0 gives a zero byte, \0101 gives 65. Escapes that start
        // with 1 to 7 fall to the default branch.
        case '0': {
            int value = 0;
            for (; cursor < end && *cursor >= '0' && *cursor <= '7'; ++cursor) {
                value = value * 8 + (*cursor - '0');
                if (value > 0xFF) {
                    return std::nullopt;
                }
            }
            *out++ = static_cast<char>(value);
            break;
        }
        // An unknown escape gives up the whole value instead of guessing; the caller still has the
        // QSettings way.
        default:
            return std::nullopt;
        }
    }
    // The end of the text closes an unquoted value like a line end, but a quoted one still lacks
    // its quote.
    return quoted ? std::nullopt : finish();
}

// Writes at most one entry per type, in type order, and of several tables of a type the first. A
// table whose key has no stamp in the key-value state is left out, as decodeTableCache would have
// nothing to compare it with.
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
        // decodeTableCache reads these four values in the same order; a change here has to be made
        // there too.
        archive(entries, snapshot.login, snapshot.databaseName, snapshot.programVersion);
    }
    return data;
}

// A different login, database name or program version discards everything, while a wrong format,
// version or stamp drops just that table. Data that makes the archive throw gives no tables.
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
        // The pointers lead into entries, which must not grow or shrink from here on; the tables
        // are moved out through them.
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
            // With a stored stamp "s1" and "s2" in the current state, this type is left out and
            // the others are still returned.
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
        const QString storedChecksum
            = nkqtbase::getSetting(nkqtbase::StringSetting::database_table_cache_checksum, QString());
        if (storedChecksum.isEmpty()) {
            return {};
        }
        // The checksum decides whether the bytes are the cache, however read.
        const std::optional<QByteArray> fast = readTableCacheFile(tableCacheDataPath());
        if (fast && checksum(*fast) == storedChecksum) {
            return decodeTableCache(*fast, snapshot);
        }
        const QSettings store(tableCacheDataPath(), QSettings::IniFormat);
        const QByteArray data = store.value(dataKey).toByteArray();
        // Reached when the quick reader found nothing or other bytes than the checksum names, so
        // QSettings has the last word.
        if (checksum(data) != storedChecksum) {
            return {};
        }
        return decodeTableCache(data, snapshot);
    } catch (...) {
        return {};
    }
}

// The data goes out before its checksum. If the write stops in between, the old checksum no longer
// fits the new bytes and the next read returns nothing.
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
            // Writes the file now, so that status() tells of a failed write before the checksum is
            // stored.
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

namespace {

// The writes under way on the pool.
struct PendingWrites {
    // Guards running; done is notified after each decrement.
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

PendingWrites& pendingWrites()
{
    // Never destroyed: a pool thread may still leave it as the process ends.
    static auto* writes = new PendingWrites;
    return *writes;
}

} // namespace

// The task owns the snapshot, so the caller's copy need not outlive this call. writeTableCache is
// noexcept, so the count is taken back whatever happens in the write.
void startTableCacheWrite(TableCacheSnapshot snapshot)
{
    PendingWrites& writes = pendingWrites();
    {
        const std::lock_guard lock(writes.mutex);
        ++writes.running;
    }
    // Counted before the task exists: a wait that begins now includes it.
    (void)nkqtbase::runOnGlobalPool([snapshot = std::move(snapshot)] {
        writeTableCache(snapshot);
        PendingWrites& ended = pendingWrites();
        {
            const std::lock_guard lock(ended.mutex);
            --ended.running;
        }
        ended.done.notify_all();
    });
}

// Blocks until no write is running, including those started while it waits; returns at once when
// there is none.
void finishTableCacheWrites()
{
    PendingWrites& writes = pendingWrites();
    std::unique_lock lock(writes.mutex);
    writes.done.wait(lock, [&writes] { return writes.running == 0; });
}

QString tableCacheDataPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("table_cache.ini"));
}

// The flag and the checksum stay in the settings. The next read finds no data, and the digest of
// nothing does not match the stored one.
void removeTableCacheData()
{
    QFile::remove(tableCacheDataPath());
}

} // namespace kelo::backend
