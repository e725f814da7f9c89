// The local table cache: its bytes, its checks and where it is kept.
#include "backendtesting.h"

#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tableblobarchive.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/storage/tablecache.h>
#include <nkqtbase/settings.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#include <cereal/types/variant.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kelo::backend {
namespace {

using rowapi::Type;
// The enumerator's value doubles as the index of the table's alternative in the variant, which
// lets the tests build a table with std::in_place_index and compare it with index().
constexpr auto settingType = static_cast<std::size_t>(Type::setting);
constexpr auto sheetType = static_cast<std::size_t>(Type::sheet);

rowapi::AnyTable settingTable(int rows)
{
    rowapi::Rows<Type::setting> table;
    for (int i = 0; i < rows; ++i) {
        table.push_back({ QStringLiteral("k%1").arg(i), QStringLiteral("v") });
    }
    return rowapi::AnyTable(std::in_place_index<settingType>, std::move(table));
}

// The tests rely on the order here: entries[0] is the stamp of the sheet table and entries[1],
// also the last, that of the setting table, while the tables themselves stand the other way round.
TableCacheSnapshot snapshot()
{
    TableCacheSnapshot s;
    s.keyValueState.entries = { { QStringLiteral("table_sheet_0_3"), QStringLiteral("s1") },
        { QStringLiteral("table_setting_0_0"), QStringLiteral("s2") } };
    s.login = QStringLiteral("login");
    s.databaseName = QStringLiteral("main");
    s.programVersion = QStringLiteral("1.16.3");
    s.tables = { settingTable(2), rowapi::AnyTable(std::in_place_index<sheetType>) };
    return s;
}

std::vector<std::size_t> typesOf(const rowapi::AnyTables& tables)
{
    std::vector<std::size_t> types;
    for (const auto& table : tables) {
        types.push_back(table.index());
    }
    return types;
}

struct TableCache : ::testing::Test {
    TableCache() { testing::registerTypesOnce(); }
    testing::IsolatedEnvironment environment;
};

TEST_F(TableCache, TheBytesFollowTheCacheLayout)
{
    // One setting table without rows keeps the expected bytes short enough to write by hand. Texts
    // are stored as an eight-byte length and then their characters, so "1.16.3" becomes 06 and
    // seven zero bytes, followed by 31 2e 31 36 2e 33.
    TableCacheSnapshot s;
    s.keyValueState.entries = { { QStringLiteral("table_setting_0_0"), QStringLiteral("st") } };
    s.login = QStringLiteral("l");
    s.databaseName = QStringLiteral("d");
    s.programVersion = QStringLiteral("1.16.3");
    s.tables = { rowapi::AnyTable(std::in_place_index<settingType>) };
    const QByteArray expected = QByteArray::fromHex("01" // little-endian
                                                    "0100000000000000" // one entry
                                                    "1b000000" // type 27
                                                    "0000000000000000" // no rows, so no class version
                                                    "00000000"
                                                    "00000000" // format, version
                                                    "0200000000000000"
                                                    "7374" // stamp
                                                    "0100000000000000"
                                                    "6c" // login
                                                    "0100000000000000"
                                                    "64" // database
                                                    "0600000000000000"
                                                    "312e31362e33");
    EXPECT_EQ(encodeTableCache(s).toHex(), expected.toHex());
}

TEST_F(TableCache, OnlyTablesWithTheirCurrentKeyAndStampAreCached)
{
    TableCacheSnapshot s = snapshot();
    // The sheet table itself stays in s.tables; just its key is gone. Decoding runs against the
    // full snapshot, which would accept a sheet table, so its absence from the result shows that
    // the encoder left it out.
    s.keyValueState.entries.erase(s.keyValueState.entries.begin()); // no sheet key
    const rowapi::AnyTables read = decodeTableCache(encodeTableCache(s), snapshot());
    EXPECT_EQ(typesOf(read), std::vector<std::size_t> { settingType });
}

TEST_F(TableCache, ATableIsTakenOnlyWhileItsStampIsUnchanged)
{
    const QByteArray data = encodeTableCache(snapshot());
    // The result is expected with the sheet first, although the snapshot's tables start with the
    // setting. The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(typesOf(decodeTableCache(data, snapshot())), (std::vector<std::size_t> { sheetType, settingType }));

    TableCacheSnapshot changed = snapshot();
    // Index 1 is the setting entry, so the sheet table must survive a changed stamp that is not
    // its own.
    changed.keyValueState.entries[1].stamp = QStringLiteral("rewritten");
    EXPECT_EQ(typesOf(decodeTableCache(data, changed)), std::vector<std::size_t> { sheetType });

    TableCacheSnapshot gone = snapshot();
    // A key that has vanished counts like a changed stamp: the setting table is dropped and the
    // sheet table stays.
    gone.keyValueState.entries.pop_back();
    EXPECT_EQ(typesOf(decodeTableCache(data, gone)), std::vector<std::size_t> { sheetType });
}

TEST_F(TableCache, AnotherLoginDatabaseOrProgramVersionDiscardsEverything)
{
    const QByteArray data = encodeTableCache(snapshot());
    // The lambdas capture nothing and so convert to plain function pointers. Each one is applied
    // to a new snapshot, so exactly one field differs from the encoded data at a time.
    for (auto change : std::vector<void (*)(TableCacheSnapshot&)> {
             [](TableCacheSnapshot& s) { s.login = QStringLiteral("other"); },
             [](TableCacheSnapshot& s) { s.databaseName = QStringLiteral("other"); },
             [](TableCacheSnapshot& s) { s.programVersion = QStringLiteral("1.16.4"); },
         }) {
        TableCacheSnapshot s = snapshot();
        change(s);
        EXPECT_TRUE(decodeTableCache(data, s).empty());
    }
}

// Writes a cache of one entry by hand, without the encoder, so that it can carry a type, format or
// version that does not fit. Stamp, login, database and program version equal those of snapshot(),
// which leaves the three arguments as the one possible reason for a refusal.
QByteArray craft(std::int32_t type, std::int32_t format, std::int32_t version)
{
    QByteArray data;
    {
        // The block ends the archive's life before the buffer is returned. The leading byte order
        // mark is not written below, so it comes from the archive itself.
        kelo::detail::TableBlobOutputArchive archive(data);
        archive(cereal::make_size_tag(cereal::size_type { 1 }));
        archive(type);
        // Types 0 to 56 get a row count of zero. For -1 and 57, the values just outside the range,
        // no row list is written and the format follows the type directly.
        if (type >= 0 && type < 57) {
            archive(cereal::make_size_tag(cereal::size_type { 0 }));
        }
        archive(format, version, QStringLiteral("s2"), QStringLiteral("login"), QStringLiteral("main"),
            QStringLiteral("1.16.3"));
    }
    return data;
}

TEST_F(TableCache, AnEntryOfAnotherFormatVersionOrTypeIsNotUsed)
{
    const auto setting = static_cast<std::int32_t>(settingType);
    // This first call is the control: with matching arguments the crafted bytes are accepted, so
    // the refusals below come from the one argument that changed.
    EXPECT_EQ(typesOf(decodeTableCache(craft(setting, 0, 0), snapshot())), std::vector<std::size_t> { settingType });
    EXPECT_TRUE(decodeTableCache(craft(setting, 1, 0), snapshot()).empty());
    EXPECT_TRUE(decodeTableCache(craft(setting, 0, 1), snapshot()).empty());
    EXPECT_TRUE(decodeTableCache(craft(57, 0, 0), snapshot()).empty());
    EXPECT_TRUE(decodeTableCache(craft(-1, 0, 0), snapshot()).empty());
    const QByteArray whole = encodeTableCache(snapshot());
    // The cuts fall at 0, 7, 14 and so on, within fields as well as between them, and stay shorter
    // than the whole. Even a prefix that holds a complete first table must give nothing.
    for (int length = 0; length < whole.size(); length += 7) {
        EXPECT_TRUE(decodeTableCache(whole.left(length), snapshot()).empty()) << length;
    }
}

TEST_F(TableCache, TheStoredCacheIsCheckedBeforeItIsRead)
{
    writeTableCache(snapshot());
    EXPECT_EQ(readTableCache(snapshot()).size(), 2U);

    QSettings store(tableCacheDataPath(), QSettings::IniFormat);
    QByteArray data = store.value(QStringLiteral("ByteArrayIni/table_cache_data")).toByteArray();
    ASSERT_FALSE(data.isEmpty());
    // The layout ends with the program version, so this turns the final 3 of "1.16.3" into a 4.
    // The length stays the same, and the checksum kept in the settings no longer fits the data.
    data[data.size() - 1] = '4';
    store.setValue(QStringLiteral("ByteArrayIni/table_cache_data"), data);
    // The change must be on disk before the cache is read again, because the reader opens the file
    // by itself and does not see this object's pending values.
    store.sync();
    EXPECT_TRUE(readTableCache(snapshot()).empty());

    // Writing again restores data, checksum and flag, so that the next step spoils just one of
    // them.
    writeTableCache(snapshot());
    nkqtbase::setSetting(nkqtbase::StringSetting::database_table_cache_checksum, QString());
    EXPECT_TRUE(readTableCache(snapshot()).empty());

    writeTableCache(snapshot());
    nkqtbase::setSetting(nkqtbase::BoolSetting::table_cache_available, false);
    EXPECT_TRUE(readTableCache(snapshot()).empty());
}

// The direct reading of the file gives what QSettings stored, for every byte
// value and for the sequences its escapes make ambiguous.
TEST_F(TableCache, TheFileReadsBackWhatTheSettingsWrote)
{
    // All 256 byte values in order, including the zero byte, which a reader treating the data as a
    // C string would stop at.
    QByteArray every;
    for (int i = 0; i < 256; ++i) {
        every += static_cast<char>(i);
    }
    // The second case starts with a zero byte, so its length of 10 is given explicitly: one zero
    // and nine characters. The literals are split so that the compiler ends each escape there;
    // "\0" joined to "123" would be read as the octal escape \012.
    const QByteArray cases[] = {
        every,
        QByteArray("\0"
                   "123abcABC",
            10)
            + "\x7f"
              "f"
              "\xff"
              "0"
              "\\\""
              ",;="
              " ",
        QByteArray(" leading and trailing "),
        QByteArray("@ByteArray(nested)"),
        QByteArray(),
    };
    const QString path = environment.path() + QStringLiteral("/cache.ini");
    for (const QByteArray& data : cases) {
        {
            QSettings store(path, QSettings::IniFormat);
            // Groups on both sides of the data, one with a value that looks like a section header,
            // make the reader find its key by section and name.
            store.setValue(QStringLiteral("Another/key"), QStringLiteral("[x]"));
            store.setValue(QStringLiteral("ByteArrayIni/table_cache_data"), data);
            store.setValue(QStringLiteral("Zed/key"), 1);
            store.sync();
        }
        const std::optional<QByteArray> read = readTableCacheFile(path);
        // The empty array must come back as a present but empty value. No value at all is reserved
        // for cases such as the missing file checked after the loop.
        ASSERT_TRUE(read.has_value()) << data.toHex().toStdString();
        EXPECT_EQ(*read, data);
        QFile::remove(path);
    }
    EXPECT_FALSE(readTableCacheFile(path).has_value());
}

TEST_F(TableCache, TheDataIsKeptApartFromTheSettingsAndCanBeRemoved)
{
    writeTableCache(snapshot());
    const QString checksum = nkqtbase::getSetting(nkqtbase::StringSetting::database_table_cache_checksum, QString());
    // SHA-256 gives 32 bytes, hence 64 hexadecimal digits.
    EXPECT_EQ(checksum.size(), 64);
    EXPECT_EQ(checksum, checksum.toLower());
    // The checksum covers the decoded bytes, not the escaped text that stands in the file.
    EXPECT_EQ(checksum,
        QString::fromLatin1(
            QCryptographicHash::hash(*readTableCacheFile(tableCacheDataPath()), QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(nkqtbase::getSetting(nkqtbase::BoolSetting::table_cache_available, false));
    // Neither settings file holds the data.
    for (auto format : { QSettings::NativeFormat, QSettings::IniFormat }) {
        const QSettings settings(
            format, QSettings::UserScope, QCoreApplication::organizationName(), QCoreApplication::applicationName());
        EXPECT_FALSE(settings.contains(QStringLiteral("ByteArrayIni/table_cache_data")))
            << settings.fileName().toStdString();
    }
    EXPECT_TRUE(QFile::exists(tableCacheDataPath()));
    EXPECT_TRUE(tableCacheDataPath().startsWith(environment.path()));
    removeTableCacheData();
    EXPECT_FALSE(QFile::exists(tableCacheDataPath()));
    EXPECT_TRUE(readTableCache(snapshot()).empty());
}

// The program ends without running its threads to their end, so it waits for
// a write of the cache under way: one cut short inside the settings' lock
// leaves the lock file without its owner, and the next program waits until
// that counts as stale. Here another program holds the lock while the write
// starts, so the write is still under way when the wait begins.
TEST_F(TableCache, TheEndOfTheProgramWaitsForAWriteUnderWay)
{
    const QString settingsFile = QSettings(QSettings::NativeFormat, QSettings::UserScope,
        QCoreApplication::organizationName(), QCoreApplication::applicationName())
                                     .fileName();
    // The lock file is created beside the settings file, and locking fails if that directory does
    // not exist yet.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile).absolutePath()));
    QLockFile otherProgram(settingsFile + QStringLiteral(".lock"));
    ASSERT_TRUE(otherProgram.tryLock(0)) << settingsFile.toStdString();
    startTableCacheWrite(snapshot());
    std::atomic<bool> released { false };
    // The flag is set before the lock is released. In the other order the write could finish
    // between the two steps, and the main thread would read false although it had waited
    // correctly.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
        otherProgram.unlock();
    });
    finishTableCacheWrites();
    // The flag has to be read before the join; afterwards it would be true whether or not the call
    // above had waited.
    const bool releasedBeforeTheEnd = released;
    release.join();
    EXPECT_TRUE(releasedBeforeTheEnd);
    // The write is complete: flag, data and checksum.
    EXPECT_EQ(readTableCache(snapshot()).size(), 2U);
    EXPECT_FALSE(QFile::exists(settingsFile + QStringLiteral(".lock")));
}

} // namespace
} // namespace kelo::backend
