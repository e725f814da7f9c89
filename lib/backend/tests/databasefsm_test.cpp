// The database machine, row by row, against a passive storage client and
// canned replies of the service.
#include "backendtesting.h"

#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/storage/auxdata.h>
#include <kelo/storage/connectionfsm.h>
#include <kelo/storage/databasefsm.h>
#include <kelo/testing/logcapture.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kelo::backend {
namespace {

using testing::FakeStorageClient;
using testing::SignalLog;
using State = databasefsm::State;
using nkqtbase::StorageClient;
using rowapi::Type;

// Checks the database state machine transition by transition. process() returns the number of the
// row it took, or 0 when the event is ignored, and the tests compare that number together with the
// next state, the emitted lines and the network requests. Harness opens a Database in
// LoadingCache, and its helpers walk it to later states, checking the rows on the way. Queued work
// is not delivered in these tests: asyncProceedDbFsm() shows up as a log line, and the Proceed
// event that belongs to it is processed by hand. What the emitted lines do not show is read from
// the aux data and the captured error log.
constexpr auto settingType = static_cast<std::size_t>(Type::setting);

// Makes an empty table of a type known only at run time. The index of a variant alternative must
// be a compile-time constant, so the function keeps one factory for each index and picks by
// position. The index is not checked: type has to be below tableTypeCount.
rowapi::AnyTable emptyTable(std::size_t type)
{
    // Built once, on the first call. The lambda is invoked on the spot with the sequence 0, 1, 2
    // and so on, just to get N as a parameter pack.
    static const auto factories = []<std::size_t... N>(std::index_sequence<N...>)
    {
        // Each inner lambda captures nothing and so converts to a plain function pointer, which
        // lets lambdas of different types share one array.
        return std::array<rowapi::AnyTable (*)(), sizeof...(N)> { [] {
            return rowapi::AnyTable(std::in_place_index<N>);
        }... };
    }
    (std::make_index_sequence<tableTypeCount>());
    return factories[type]();
}

// Rows k0/v0, k1/v1 and so on. The row count tells tables apart in the expected lines:
// settingTable(1) appears as x1. With 0 rows the table is empty but still a setting table.
rowapi::AnyTable settingTable(int rows)
{
    rowapi::Rows<Type::setting> table;
    for (int i = 0; i < rows; ++i) {
        table.push_back({ QStringLiteral("k%1").arg(i), QStringLiteral("v%1").arg(i) });
    }
    return rowapi::AnyTable(std::in_place_index<settingType>, std::move(table));
}

QString key(Type type)
{
    return rowapi::tableKey(type);
}

// Each pair is a key and its stamp. The machine compares stamps between two listings to find out
// what changed, so their text matters only as equal or different.
StorageClient::KvStoreState storeState(std::initializer_list<std::pair<QString, QString>> entries)
{
    StorageClient::KvStoreState state;
    for (const auto& [k, stamp] : entries) {
        state.entries.push_back({ k, stamp });
    }
    return state;
}

// Every current key with stamp "s".
StorageClient::KvStoreState fullState()
{
    StorageClient::KvStoreState state;
    for (std::size_t type = 0; type < tableTypeCount; ++type) {
        state.entries.push_back({ key(static_cast<Type>(type)), QStringLiteral("s") });
    }
    return state;
}

// Every type but the setting table.
rowapi::AnyTables allButSetting()
{
    rowapi::AnyTables tables;
    for (std::size_t type = 0; type < tableTypeCount; ++type) {
        // Leaving out this one type gives a cache that lacks a single table when it is combined
        // with fullState().
        if (type != settingType) {
            tables.push_back(emptyTable(type));
        }
    }
    return tables;
}

// The arguments of a request for one entry of "main". The empty string is the first field, which
// is why the expected lines read getKvStoreState(,uuid-main).
StorageClient::KvStoreEntryArgs entryArgs(const QString& k)
{
    return { { QString(), QStringLiteral("uuid-main") }, k };
}

// A StorageError carries the request that failed. While loading, the machine looks at the key in
// it to decide whether the error is harmless.
StorageClient::RequestArgs entryRequest(const QString& k)
{
    return { entryArgs(k) };
}

// A real image of one pixel, so the decoded logo is reported as logo(1x1) and can be told from
// logo(null).
QByteArray pngBytes()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The constants further down fill this by position, so the order of the members counts: the two
// flags of config (logo, then EULA), readOnly, credentials.
struct Options {
    kelo::DatabaseConfig config;
    bool readOnly = false;
    bool credentials = false;
};

// An opened Database with an empty log, in LoadingCache. The helpers build on each other: fetch()
// uses check(), recheckAllCurrent() uses fetch(), ready() uses check(). They compare row numbers
// with EXPECT, so a wrong step is reported where it happens and the walk goes on.
struct Harness {
    explicit Harness(const Options& options = {})
        : client(new FakeStorageClient(false))
        , database(false, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 }, client)
        , log(database)
        , network(new testing::CannedNetworkAccessManager)
    {
        testing::registerTypesOnce();
        database.setNetworkAccessManager(network);
        database.establishServerConnections(options.config);
        // The account offers "main"; the options decide whether that name also appears among the
        // read-only databases and among those with a login.
        database.connectionFsm().process(connectionfsm::AccountDataReceived {
            testing::account({ "main" }, options.readOnly ? QStringList { "main" } : QStringList {},
                options.credentials ? QStringList { "main" } : QStringList {}) });
        database.connectionFsm().process(connectionfsm::DatabaseNameEntered { QStringLiteral("main") });
        // Opening the database emits lines of its own, permissionsChanged for one, which would
        // otherwise stand in front of what a test expects.
        log.take();
    }

    // Returns the number of the row taken, 0 if the event was ignored in the present state.
    int process(const databasefsm::Event& event) { return database.databaseFsm().process(event); }
    State state() { return database.databaseFsm().state(); }
    AuxData& aux() { return database.auxData(); }

    // LoadingCache to CheckingTables with this store state and cache content.
    void check(const StorageClient::KvStoreState& state, const rowapi::AnyTables& cached = {})
    {
        // Rows 2, 5 and 6: listing, cache result, on to CheckingTables. When a logo or the EULA is
        // configured, its answer has to be processed before this helper is called, or the Proceed
        // returns 0 instead of 6.
        EXPECT_EQ(process(databasefsm::KvStoreState { state }), 2);
        EXPECT_EQ(process(databasefsm::CacheReadResult { cached }), 5);
        EXPECT_EQ(process(databasefsm::Proceed {}), 6);
        log.take();
    }

    // CheckingTables to FetchingEntries.
    void fetch(const StorageClient::KvStoreState& state, const rowapi::AnyTables& cached = {})
    {
        check(state, cached);
        // Row 11 needs a listing with at least one readable table key and a cache that does not
        // cover every type. With no readable key the machine would take row 12 or 13, with
        // everything cached row 10.
        EXPECT_EQ(process(databasefsm::Proceed {}), 11);
        log.take();
    }

    // All but the setting table cached, the setting table fetched: RecheckingEntries.
    void recheckAllCurrent()
    {
        // The setting table is the one entry left to fetch, so its arrival is row 14, the last
        // entry, and not row 15.
        fetch(fullState(), allButSetting());
        EXPECT_EQ(
            process(databasefsm::KvStoreEntry { entryArgs(key(Type::setting)), anyTableToBlob(settingTable(1)) }), 14);
        log.take();
    }

    // The shortest way to Ready, with no table held. An empty listing leaves nothing to fetch:
    // without a login row 13 ends there directly, with one the machine first asks the service.
    void ready()
    {
        check(storeState({}));
        EXPECT_EQ(process(databasefsm::Proceed {}), credentialsOrNot() ? 12 : 13);
        if (state() == State::FetchingConfiguredEntries) {
            // Failing both requests to the service, the bulk entries and then the table blob,
            // leads to Ready without any data from it.
            EXPECT_EQ(process(databasefsm::Error {}), 23);
            EXPECT_EQ(process(databasefsm::Error {}), 25);
        }
        log.take();
        // With a login the walk has recorded two requests; they must not be mistaken for those of
        // the test.
        network->requests.clear();
    }

    // Asks the Database rather than the options, so ready() follows the branch that the machine
    // will take.
    bool credentialsOrNot() { return aux().credentials.has_value(); }

    // First member, hence destroyed last: the Database lives entirely inside this environment.
    testing::IsolatedEnvironment environment;
    FakeStorageClient* client;
    Database database;
    SignalLog log;
    testing::CannedNetworkAccessManager* network;
};

// The registry in decoded form, as it appears after config= in the recorded bulk requests.
const QString registryQuery = QString::fromUtf8(Database::tableTypeRegistry());

// One expected transition. setup brings a fresh Harness to the starting state and event makes the
// event that is measured; both are functions, so they run per case and not while the list is
// built. row 0 means that the event must be ignored. emitted is the complete list in order, and
// requests stays empty for cases that send nothing.
struct Case {
    const char* name;
    Options options;
    std::function<void(Harness&)> setup;
    std::function<databasefsm::Event()> event;
    int row;
    State next;
    QStringList emitted;
    QStringList requests = {};
};

// The inner braces are the configuration, logo and then EULA; the two flags after it are readOnly
// and credentials.
const Options withLogo { { true, false }, false, false };
const Options withEula { { false, true }, false, false };
const Options withCredentials { {}, false, true };
const Options readOnly { {}, true, false };
const Options readOnlyWithCredentials { {}, true, true };

// For cases that start in LoadingCache, where the constructor of Harness has already put the
// machine.
void loaded(Harness&) { }

TEST(DatabaseFsm, EveryRowTakesItsTransitionAndEmitsInOrder)
{
    const QString setting = key(Type::setting);
    const QString eulaKey = QStringLiteral("accepted_eula_version");
    const QString logoKey = QStringLiteral("splash_screen_logo");
    // The complete list of type numbers, for a load that leaves all types to migrate.
    const QString allTypes = [] {
        QStringList numbers;
        for (std::size_t t = 0; t < tableTypeCount; ++t) {
            numbers << QString::number(t);
        }
        return QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
    }();
    // The expected text when each type is held under its current key: type number, "c" for
    // current, the two numbers of the key, "x" and the row count. Sheet gives 21:c0.3x0 and the
    // setting table 27:c0.0x1.
    const QString full57 = [] {
        QStringList parts;
        for (std::size_t t = 0; t < tableTypeCount; ++t) {
            parts << QStringLiteral("%1:c0.%2x%3")
                         .arg(t)
                         .arg(rowapi::tableVersion(static_cast<Type>(t)))
                         .arg(t == settingType ? 1 : 0);
        }
        return parts.join(QLatin1Char(','));
    }();

    const std::vector<Case> cases = {
        { "2 the store state starts the cache read", {}, loaded,
            [] {
                return databasefsm::KvStoreState { storeState({ { "table_setting_0_0", "s" } }) };
            },
            2, State::LoadingCache, {} },
        { "3 the logo", withLogo, loaded,
            [] {
                // The key of the entry selects the row: the same event type with the EULA key
                // takes row 4.
                return databasefsm::KvStoreEntry { entryArgs(QStringLiteral("splash_screen_logo")), pngBytes() };
            },
            3, State::LoadingCache, { "logo(1x1)", "asyncProceedDbFsm()" } },
        { "3 a logo that is no image", withLogo, loaded,
            [] {
                // A logo that cannot be decoded still answers the question. It is reported as null
                // and loading goes on.
                return databasefsm::KvStoreEntry { entryArgs(QStringLiteral("splash_screen_logo")), "no image" };
            },
            3, State::LoadingCache, { "logo(null)", "asyncProceedDbFsm()" } },
        { "4 the accepted EULA version", withEula, loaded,
            [] {
                // The version is kept without a signal of its own; the row emits just the proceed.
                return databasefsm::KvStoreEntry { entryArgs(QStringLiteral("accepted_eula_version")), "3" };
            },
            4, State::LoadingCache, { "asyncProceedDbFsm()" } },
        { "5 the cache result", {}, loaded, [] { return databasefsm::CacheReadResult { { settingTable(2) } }; }, 5,
            State::LoadingCache, { "asyncProceedDbFsm()" } },
        { "6 all answered", {}, [](Harness& h) { h.process(databasefsm::CacheReadResult {}); },
            [] { return databasefsm::Proceed {}; }, 6, State::CheckingTables, { "asyncProceedDbFsm()" } },
        { "6 not before the cache result", {}, loaded, [] { return databasefsm::Proceed {}; }, 0, State::LoadingCache,
            {} },
        { "6 not before the EULA answer", withEula, [](Harness& h) { h.process(databasefsm::CacheReadResult {}); },
            [] { return databasefsm::Proceed {}; }, 0, State::LoadingCache, {} },
        { "6 not before the logo answer", withLogo, [](Harness& h) { h.process(databasefsm::CacheReadResult {}); },
            [] { return databasefsm::Proceed {}; }, 0, State::LoadingCache, {} },
        { "7 no EULA entry", withEula, loaded,
            [] {
                // contentNotFound for this key is an ordinary answer, meaning that no version has
                // been accepted yet. Treated as an error it would stop a database that is merely
                // new.
                return databasefsm::StorageError { entryRequest(QStringLiteral("accepted_eula_version")),
                    StorageClient::Error::contentNotFound, QString() };
            },
            7, State::LoadingCache, { "asyncProceedDbFsm()" } },
        { "8 no logo entry", withLogo, loaded,
            [] {
                // As for the EULA, but the logo is reported as null, so that a listener learns
                // there is none.
                return databasefsm::StorageError { entryRequest(QStringLiteral("splash_screen_logo")),
                    StorageClient::Error::contentNotFound, QString() };
            },
            8, State::LoadingCache, { "logo(null)", "asyncProceedDbFsm()" } },
        { "9 any other error while loading", {}, loaded,
            [] {
                // The failed request is the one for the listing, without which the load cannot go
                // on, so the error is fatal.
                return databasefsm::StorageError { { StorageClient::KvStoreArgs {} },
                    StorageClient::Error::hashMismatch, QString() };
            },
            9, State::Stopped, { "fatalError(Hash mismatch)" } },
        { "9 a missing EULA entry is an error when another entry is meant", {}, loaded,
            [] {
                // The same error code as in rows 7 and 8, but for a table key. The code alone must
                // not make an error harmless.
                return databasefsm::StorageError { entryRequest(QStringLiteral("table_setting_0_0")),
                    StorageClient::Error::contentNotFound, QString() };
            },
            9, State::Stopped, { "fatalError(Content not found)" } },
        { "10 everything cached", {},
            [](Harness& h) {
                // The setting table goes in last, out of type order, yet the expected line is in
                // type order: the position of a table in the cache result does not matter.
                rowapi::AnyTables all = allButSetting();
                all.push_back(settingTable(1));
                h.check(fullState(), all);
            },
            [] { return databasefsm::Proceed {}; }, 10, State::Ready,
            { QStringLiteral("initialTables(%1)").arg(full57), "syncComplete([],false)", "working(true)" } },
        { "11 fetch the entries not cached", {},
            [](Harness& h) {
                // The sheet key has version 2 while the current one is 3; an older version is
                // still fetched. The requests go by type number, 21 before 27, and not by the
                // order of the listing.
                h.check(storeState({ { "table_setting_0_0", "s" }, { "table_sheet_0_2", "s" } }));
            },
            [] { return databasefsm::Proceed {}; }, 11, State::FetchingEntries,
            { "getKvStoreEntry(table_sheet_0_2)", "getKvStoreEntry(table_setting_0_0)" } },
        { "11 with nothing to request the machine moves on", {},
            [](Harness& h) {
                // The one listed table is cached, so there is nothing to request, but the other
                // types are not held and row 10 does not apply. With no reply to wait for, the
                // machine has to queue its own proceed or it would stay here.
                h.check(storeState({ { "table_setting_0_0", "s" } }), { settingTable(1) });
            },
            [] { return databasefsm::Proceed {}; }, 11, State::FetchingEntries, { "asyncProceedDbFsm()" } },
        { "37 straight to the re-check", {},
            [](Harness& h) {
                // Same start as the case before; the Proceed processed here is its row 11, and the
                // measured one follows it.
                h.check(storeState({ { "table_setting_0_0", "s" } }), { settingTable(1) });
                h.process(databasefsm::Proceed {});
                h.log.take();
            },
            [] { return databasefsm::Proceed {}; }, 37, State::RecheckingEntries, { "getKvStoreState(,uuid-main)" } },
        { "12 the bulk request", withCredentials,
            [](Harness& h) {
                // Version 4 is newer than the current 3 and cannot be read. The listing therefore
                // counts as having no table to fetch, and with a login the machine turns to the
                // service.
                h.check(storeState({ { "table_sheet_0_4", "s" } }));
            },
            [] { return databasefsm::Proceed {}; }, 12, State::FetchingConfiguredEntries, {},
            { QStringLiteral("/db/release/key_value_storage_v0?major=1&minor=16&patch=3&config=") + registryQuery } },
        { "13 nothing to load", {},
            [](Harness& h) {
                // A key whose first number is 1 is not readable either. Without a login nothing is
                // left to ask, and as no table is held, the migration list is empty as well.
                h.check(storeState({ { "table_sheet_1_3", "s" } }));
            },
            [] { return databasefsm::Proceed {}; }, 13, State::Ready,
            { "initialTables()", "syncComplete([],false)", "working(true)" } },
        { "14 the last entry", {},
            [](Harness& h) {
                h.fetch(storeState({ { "table_setting_0_0", "s" } }));
            },
            [] {
                // With no entry pending any more the machine asks for the listing again, to learn
                // whether the store changed while it was being read.
                return databasefsm::KvStoreEntry { entryArgs(QStringLiteral("table_setting_0_0")),
                    anyTableToBlob(settingTable(3)) };
            },
            14, State::RecheckingEntries, { "getKvStoreState(,uuid-main)" } },
        { "15 one of two entries", {},
            [](Harness& h) {
                h.fetch(storeState({ { "table_setting_0_0", "s" }, { "table_sheet_0_3", "s" } }));
            },
            [] {
                // The sheet entry is still pending, so nothing is emitted and the state stays.
                return databasefsm::KvStoreEntry { entryArgs(QStringLiteral("table_setting_0_0")),
                    anyTableToBlob(settingTable(3)) };
            },
            15, State::FetchingEntries, {} },
        { "16 an entry request failed", {},
            [](Harness& h) {
                h.fetch(storeState({ { "table_setting_0_0", "s" } }));
            },
            [] {
                // Access denied for a listed table ends the load; the machine does not go on with
                // a part of the data.
                return databasefsm::StorageError { entryRequest(QStringLiteral("table_setting_0_0")),
                    StorageClient::Error::accessDenied, QString() };
            },
            16, State::Stopped, { "fatalError(Access denied)" } },
        { "17 unchanged and complete", {}, [](Harness& h) { h.recheckAllCurrent(); },
            [] { return databasefsm::KvStoreState { fullState() }; }, 17, State::Ready,
            { QStringLiteral("initialTables(%1)").arg(full57), "syncComplete([],false)", "working(true)" } },
        { "38 a stored table that did not decode fails the load", {},
            [](Harness& h) {
                h.fetch(storeState({ { "table_setting_0_0", "s" } }));
                // These bytes do not decode, but the event still counts as the last answer and
                // leads to RecheckingEntries. Whether it is fatal is decided with the next
                // listing.
                h.process(databasefsm::KvStoreEntry { entryArgs(QStringLiteral("table_setting_0_0")), "\x01\x05" });
                h.log.take();
            },
            [] {
                // Same key and same stamp as before: the store still holds the blob that could not
                // be read.
                return databasefsm::KvStoreState { storeState({ { "table_setting_0_0", "s" } }) };
            },
            38, State::Stopped,
            { "fatalError(The table store is damaged: stored table setting (key table_setting_0_0) cannot be "
              "decoded)" } },
        { "38 also where the bulk form would be asked next", withCredentials,
            [](Harness& h) {
                h.fetch(storeState({ { "table_setting_0_0", "s" }, { "table_sheet_0_3", "s" } }));
                // Cut to three bytes, the blob cannot be decoded. The good table after it
                // completes the fetch, so a later success must not hide the earlier failure.
                h.process(databasefsm::KvStoreEntry {
                    entryArgs(QStringLiteral("table_sheet_0_3")), anyTableToBlob(settingTable(1)).left(3) });
                h.process(databasefsm::KvStoreEntry {
                    entryArgs(QStringLiteral("table_setting_0_0")), anyTableToBlob(settingTable(1)) });
                h.log.take();
            },
            [] {
                // Unchanged, incomplete and with a login, this would be row 18; the damaged table
                // has to be noticed before that choice.
                return databasefsm::KvStoreState { storeState(
                    { { "table_setting_0_0", "s" }, { "table_sheet_0_3", "s" } }) };
            },
            38, State::Stopped,
            { "fatalError(The table store is damaged: stored table sheet (key table_sheet_0_3) cannot be decoded)" } },
        { "18 unchanged, incomplete, bulk form available", withCredentials,
            [](Harness& h) {
                // One table of the many types is fetched, so the load stays incomplete when the
                // listing comes back unchanged.
                h.fetch(storeState({ { "table_setting_0_0", "s" } }));
                h.process(databasefsm::KvStoreEntry {
                    entryArgs(QStringLiteral("table_setting_0_0")), anyTableToBlob(settingTable(1)) });
                h.log.take();
            },
            [] {
                // "other" was not in the first listing. A new key that is no table key does not
                // count as a change, otherwise this would be row 20.
                return databasefsm::KvStoreState { storeState({ { "table_setting_0_0", "s" }, { "other", "x" } }) };
            },
            18, State::FetchingConfiguredEntries, {},
            { QStringLiteral("/db/release/key_value_storage_v0?major=1&minor=16&patch=3&config=") + registryQuery } },
        { "19 unchanged and incomplete", {},
            [](Harness& h) {
                h.fetch(storeState({ { "table_setting_0_0", "s" } }));
                h.process(databasefsm::KvStoreEntry {
                    entryArgs(QStringLiteral("table_setting_0_0")), anyTableToBlob(settingTable(1)) });
                h.log.take();
            },
            [] {
                // The same listing as in row 18 but without a login: the machine finishes with
                // what it has.
                return databasefsm::KvStoreState { storeState({ { "table_setting_0_0", "s" } }) };
            },
            19, State::Ready,
            { "initialTables(27:c0.0x1)", QStringLiteral("syncComplete(%1,false)").arg([] {
                 QStringList numbers;
                 for (std::size_t t = 0; t < tableTypeCount; ++t) {
                     // Leaves out just the setting table, number 27: its current version is 0 and
                     // table_setting_0_0 is listed, so it needs no migration.
                     if (rowapi::tableVersion(static_cast<Type>(t)) != 0 || t != settingType) {
                         numbers << QString::number(t);
                     }
                 }
                 return QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
             }()),
                "working(true)" } },
        { "20 a stamp changed during the fetch", {},
            [](Harness& h) {
                h.fetch(storeState({ { "table_setting_0_0", "s" } }));
                h.process(databasefsm::KvStoreEntry {
                    entryArgs(QStringLiteral("table_setting_0_0")), anyTableToBlob(settingTable(1)) });
                h.log.take();
            },
            [] {
                // The stamp went from "s" to "t", so the table is requested again. What is held so
                // far, one row, is handed out first.
                return databasefsm::KvStoreState { storeState({ { "table_setting_0_0", "t" } }) };
            },
            20, State::FetchingEntries, { "initialTables(27:c0.0x1)", "getKvStoreEntry(table_setting_0_0)" } },
        { "20 a key vanished during the fetch", {},
            [](Harness& h) {
                // The same start as for a changed stamp. Here the key disappears from the listing,
                // so there is nothing to request again and a queued proceed takes the machine
                // further.
                h.fetch(storeState({ { "table_setting_0_0", "s" } }));
                h.process(databasefsm::KvStoreEntry {
                    entryArgs(QStringLiteral("table_setting_0_0")), anyTableToBlob(settingTable(1)) });
                h.log.take();
            },
            [] { return databasefsm::KvStoreState { storeState({}) }; }, 20, State::FetchingEntries,
            { "initialTables(27:c0.0x1)", "asyncProceedDbFsm()" } },
        { "21 the bulk entries", withCredentials,
            [](Harness& h) {
                h.check(storeState({}));
                h.process(databasefsm::Proceed {});
                h.log.take();
            },
            [] {
                // Bulk entries are named by the bare type, not by a store key, and carry the blob
                // as base64. "Setting" with a capital is no type name; it does not keep the good
                // entry from being taken with row 21.
                return databasefsm::KeyValueEntries {
                    { { QStringLiteral("setting"), QString::fromLatin1(anyTableToBlob(settingTable(2)).toBase64()), 0 },
                        { QStringLiteral("Setting"), QString(), 0 } }
                };
            },
            21, State::FetchingConfiguredEntries, { "asyncProceedDbFsm()" } },
        { "22 on to the versioned user table", withCredentials,
            [](Harness& h) {
                h.check(storeState({}));
                h.process(databasefsm::Proceed {});
                h.network->requests.clear();
            },
            [] { return databasefsm::Proceed {}; }, 22, State::FetchingTableBlob, {},
            { "/db/release/versioned_user_table?major=1&minor=16&patch=3&table_version=3" } },
        { "23 the bulk request failed", withCredentials,
            [](Harness& h) {
                // A failed bulk request is not fatal: the machine sends the same next request as
                // after a success in row 22.
                h.check(storeState({}));
                h.process(databasefsm::Proceed {});
                h.network->requests.clear();
            },
            [] { return databasefsm::Error {}; }, 23, State::FetchingTableBlob, {},
            { "/db/release/versioned_user_table?major=1&minor=16&patch=3&table_version=3" } },
        { "24 the table blob fills absent types", withCredentials,
            [](Harness& h) {
                // The store lists nothing, but the cache supplied a setting table with one row, so
                // this type is held before the blob arrives.
                h.check(storeState({}), { settingTable(1) });
                h.process(databasefsm::Proceed {});
                h.process(databasefsm::Error {});
                h.log.take();
            },
            [] {
                // The blob offers five rows for the setting table and an empty sheet. Only sheet
                // was absent and is filled, shown as 21:fx0 without key numbers; the setting table
                // keeps its single row. As the store lists no key, all types are left to migrate.
                return databasefsm::TableBlob { userTablesToBlob(
                    { settingTable(5), emptyTable(static_cast<std::size_t>(Type::sheet)) }) };
            },
            24, State::Ready,
            { "initialTables(21:fx0,27:c0.0x1)", QStringLiteral("syncComplete(%1,false)").arg(allTypes),
                "working(true)" } },
        { "24 no usable blob", withCredentials,
            [](Harness& h) {
                // Neither store, cache nor service has supplied a table, so an empty blob still
                // ends in Ready and nothing is reported for migration.
                h.check(storeState({}));
                h.process(databasefsm::Proceed {});
                h.process(databasefsm::Error {});
                h.log.take();
            },
            [] { return databasefsm::TableBlob {}; }, 24, State::Ready,
            { "initialTables()", "syncComplete([],false)", "working(true)" } },
        { "25 the blob request failed", withCredentials,
            [](Harness& h) {
                // A failed blob request ends like an empty blob, but through a row of its own.
                h.check(storeState({}));
                h.process(databasefsm::Proceed {});
                h.process(databasefsm::Error {});
                h.log.take();
            },
            [] { return databasefsm::Error {}; }, 25, State::Ready,
            { "initialTables()", "syncComplete([],false)", "working(true)" } },
        { "26 ask the service for the EULA version", withCredentials, [](Harness& h) { h.ready(); },
            [] { return databasefsm::EulaVersionRequested {}; }, 26, State::AwaitingRootInformation, {},
            { "/db/release/?major=1&minor=16&patch=3" } },
        { "27 no way to ask", {}, [](Harness& h) { h.ready(); }, [] { return databasefsm::EulaVersionRequested {}; },
            27, State::Ready, { "eulaVersionInfo(0)" } },
        { "27 the accepted version is known", withEula,
            [](Harness& h) {
                // The length is given explicitly because a plain C string would end at the zero
                // byte. The version is read up to that byte, which gives 7. This answer must also
                // precede ready(), which could not leave LoadingCache without it.
                h.process(databasefsm::KvStoreEntry {
                    entryArgs(QStringLiteral("accepted_eula_version")), QByteArray("7\0x", 3) });
                h.ready();
            },
            [] { return databasefsm::EulaVersionRequested {}; }, 27, State::Ready, { "eulaVersionInfo(7)" } },
        { "28 acceptance without an announced version", {}, [](Harness& h) { h.ready(); },
            [] { return databasefsm::EulaAccepted {}; }, 28, State::Ready,
            { "putKvStoreEntry(accepted_eula_version,1)" } },
        { "28 acceptance of the announced version", withCredentials,
            [](Harness& h) {
                h.ready();
                h.process(databasefsm::EulaVersionRequested {});
                RootInformation info;
                // The announced version is remembered, and accepting the EULA later stores this 5
                // instead of the 1 used when none was announced.
                info.eulaVersion = 5;
                h.process(databasefsm::RootInformationReceived { info });
                h.log.take();
            },
            [] { return databasefsm::EulaAccepted {}; }, 28, State::Ready,
            { "putKvStoreEntry(accepted_eula_version,5)" } },
        { "29 the upload", {}, [](Harness& h) { h.ready(); },
            [] {
                // The entries are stored under keys of the current versions, 0 for the setting
                // table and 3 for sheet.
                return databasefsm::SetTables { { settingTable(1),
                    emptyTable(static_cast<std::size_t>(Type::sheet)) } };
            },
            29, State::Ready, { "putKvStoreEntries(table_setting_0_0,table_sheet_0_3)" } },
        { "29 an empty upload", {}, [](Harness& h) { h.ready(); }, [] { return databasefsm::SetTables {}; }, 29,
            State::Ready, { "putKvStoreEntries()" } },
        { "29 a read-only database refuses the upload", readOnly, [](Harness& h) { h.ready(); },
            [] { return databasefsm::SetTables { { settingTable(1) } }; }, 29, State::Ready,
            { "recoverableError(Database is read-only.  Tables are not synchronized with DB server.)" } },
        { "30 an error when ready", {}, [](Harness& h) { h.ready(); },
            [] {
                // The same kind of event is fatal in row 9 while loading. Once the database is
                // ready, an error is reported and the machine stays usable.
                return databasefsm::StorageError { { StorageClient::KvStoreArgs {} },
                    StorageClient::Error::networkProxyError, QString() };
            },
            30, State::Ready, { "recoverableError(Proxy network error)" } },
        { "31 the announced version, read-only", readOnlyWithCredentials,
            [](Harness& h) {
                // A read-only database may still ask the service; being read-only changes the row
                // taken by the answer, 31 instead of 32, but not the signal.
                h.ready();
                h.process(databasefsm::EulaVersionRequested {});
            },
            [] {
                RootInformation info;
                info.eulaVersion = 5;
                return databasefsm::RootInformationReceived { info };
            },
            31, State::Ready, { "eulaVersionInfo(5)" } },
        { "32 the announced version is reported, not stored", withCredentials,
            [](Harness& h) {
                h.ready();
                h.process(databasefsm::EulaVersionRequested {});
            },
            [] {
                // Being told a version is not accepting it: no putKvStoreEntry is expected here,
                // that belongs to EulaAccepted in row 28.
                RootInformation info;
                info.eulaVersion = 5;
                return databasefsm::RootInformationReceived { info };
            },
            32, State::Ready, { "eulaVersionInfo(5)" } },
        { "33 the root information failed", withCredentials,
            [](Harness& h) {
                // The failure is answered with version 0, the same as when there is no way to ask,
                // so whoever asked is not left waiting.
                h.ready();
                h.process(databasefsm::EulaVersionRequested {});
            },
            [] { return databasefsm::Error {}; }, 33, State::Ready, { "eulaVersionInfo(0)" } },
        { "36 stop while loading", {}, loaded, [] { return databasefsm::Stop {}; }, 36, State::Stopped, {} },
        { "36 stop while fetching", {},
            [](Harness& h) {
                // An entry request is still open when the machine stops; it stops without an error
                // signal.
                h.fetch(storeState({ { "table_setting_0_0", "s" } }));
            },
            [] { return databasefsm::Stop {}; }, 36, State::Stopped, {} },
        { "36 stop when ready", {}, [](Harness& h) { h.ready(); }, [] { return databasefsm::Stop {}; }, 36,
            State::Stopped, {} },
        { "an entry of another key while loading", {}, loaded,
            [] {
                // While loading, the machine waits for the logo and EULA entries. A table entry at
                // this point is ignored.
                return databasefsm::KvStoreEntry { entryArgs(QStringLiteral("table_setting_0_0")), {} };
            },
            0, State::LoadingCache, {} },
        { "an upload while loading", {}, loaded, [] { return databasefsm::SetTables {}; }, 0, State::LoadingCache, {} },
        { "nothing once stopped", {}, [](Harness& h) { h.process(databasefsm::Stop {}); },
            [] { return databasefsm::CacheReadResult {}; }, 0, State::Stopped, {} },
        { "a reply nobody waits for", {}, [](Harness& h) { h.ready(); },
            [] { return databasefsm::RootInformationReceived {}; }, 0, State::Ready, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Harness for each case, so that no table, stamp or pending request is carried
        // over.
        Harness harness(c.options);
        c.setup(harness);
        // What the setup emitted and requested is dropped, which leaves exactly the effects of the
        // one event for the comparisons.
        harness.log.take();
        harness.network->requests.clear();
        // The event is processed in this line; the three checks below read what it left behind and
        // have to follow it.
        EXPECT_EQ(harness.process(c.event()), c.row);
        EXPECT_EQ(harness.state(), c.next);
        EXPECT_EQ(harness.log.take(), c.emitted);
        EXPECT_EQ(harness.network->requests, c.requests);
    }
}

// A Database that was not opened has nothing to stop: the event returns 0 and the machine stays in
// Idle, not Stopped, as it would from a later state.
TEST(DatabaseFsm, StopInIdleIsIgnored)
{
    testing::IsolatedEnvironment environment;
    testing::registerTypesOnce();
    Database database(false, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 }, new FakeStorageClient);
    EXPECT_EQ(database.databaseFsm().process(databasefsm::Stop {}), 0);
    EXPECT_EQ(database.databaseFsm().state(), State::Idle);
}

// Does not use Harness, because its constructor throws away the very lines that are compared here.
TEST(DatabaseFsm, OnlineRequestsTheStoreStateThenTheLogoThenTheEulaEntry)
{
    for (const auto& [config, expected] : std::vector<std::pair<kelo::DatabaseConfig, QStringList>> {
             { { false, false }, { "getKvStoreState(,uuid-main)" } },
             { { true, true },
                 { "getKvStoreState(,uuid-main)", "getKvStoreEntry(splash_screen_logo)",
                     "getKvStoreEntry(accepted_eula_version)" } },
         }) {
        testing::IsolatedEnvironment environment;
        testing::registerTypesOnce();
        Database database(false, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 }, new FakeStorageClient);
        SignalLog log(database);
        database.establishServerConnections(config);
        database.connectionFsm().process(connectionfsm::AccountDataReceived { testing::account({ "main" }) });
        // Dropped before the name is entered, so that the expected list starts with the signals of
        // opening the database.
        log.take();
        database.connectionFsm().process(connectionfsm::DatabaseNameEntered { QStringLiteral("main") });
        // The permissions are announced before the first request goes out.
        EXPECT_EQ(log.take(), QStringList { "permissionsChanged(2)" } + expected);
    }
}

TEST(DatabaseFsm, EntriesThatCannotBeReadLeaveTheirTypeAbsentAndAreLogged)
{
    kelo::testing::LogCapture capture;
    Harness harness;
    harness.fetch(storeState({ { "table_setting_0_0", "s" }, { "table_sheet_0_3", "s" } }));
    // A sheet table is planted first. Otherwise the type would be absent from the start, and the
    // check below could not show that a failed read clears it.
    harness.aux().tableStates[static_cast<std::size_t>(Type::sheet)].state = TableState::Fetched { emptyTable(21) };
    harness.process(databasefsm::KvStoreEntry { entryArgs(QStringLiteral("table_sheet_0_3")), QByteArray("\x01\x05") });
    EXPECT_TRUE(harness.aux().tableStates[static_cast<std::size_t>(Type::sheet)].isAbsent());
    // The unreadable entry is still ticked off as answered. If it stayed pending, the load would
    // wait for a reply that has already come.
    EXPECT_EQ(harness.aux().pendingEntryRequests.size(), 1U);
    // An older key is read in its own layout and keeps the key's numbers.
    harness.process(
        databasefsm::KvStoreEntry { entryArgs(QStringLiteral("table_setting_0_0")), anyTableToBlob(settingTable(1)) });
    // std::get throws if the table is held in another form, so this line also checks that it is
    // held under a key.
    const auto& current = std::get<TableState::Current>(harness.aux().tableStates[settingType].state);
    EXPECT_EQ(current.version, 0);
    EXPECT_EQ(capture.messages(spdlog::level::err),
        std::vector<std::string> { "Database (DatabaseFsm):  failed to de-serialize table for key table_sheet_0_3" });
}

// Only the blob the store holds at the end counts: an entry that did not
// decode and was then rewritten or removed during the load fails nothing.
TEST(DatabaseFsm, AnUndecodableEntryFailsTheLoadOnlyWhileTheStoreStillHoldsIt)
{
    const QByteArray damaged("\x01\x05");
    const QByteArray good = anyTableToBlob(settingTable(2));
    struct Case {
        const char* name;
        // The listing delivered at both re-checks: first it differs from the fetched one, then it
        // equals the previous one.
        StorageClient::KvStoreState next;
        // The blob fetched again, if the machine asks for one.
        std::optional<QByteArray> refetched;
        int row;
        State state;
    };
    const std::vector<Case> cases {
        { "rewritten with a good blob", storeState({ { "table_setting_0_0", "t" } }), good, 19, State::Ready },
        { "rewritten and still damaged", storeState({ { "table_setting_0_0", "t" } }), damaged, 38, State::Stopped },
        { "removed", storeState({}), std::nullopt, 19, State::Ready },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness harness;
        harness.fetch(storeState({ { "table_setting_0_0", "s" } }));
        // The damaged blob is accepted as the last answer; the verdict is left to the re-check.
        EXPECT_EQ(harness.process(databasefsm::KvStoreEntry { entryArgs(key(Type::setting)), damaged }), 14);
        // In each case the listing differs from the first one, by a new stamp or by the lost key,
        // so the machine goes back to fetching.
        EXPECT_EQ(harness.process(databasefsm::KvStoreState { c.next }), 20);
        if (c.refetched) {
            // A rewritten entry is requested again, and its reply completes the fetch once more.
            EXPECT_EQ(harness.process(databasefsm::KvStoreEntry { entryArgs(key(Type::setting)), *c.refetched }), 14);
        } else {
            // A removed key leaves nothing to request, so a Proceed leads to the re-check instead
            // of a reply.
            EXPECT_EQ(harness.process(databasefsm::Proceed {}), 37);
        }
        // The listing is now unchanged, and the latest reading decides: 38 if the blob is still
        // damaged, 19 if it is good or gone.
        EXPECT_EQ(harness.process(databasefsm::KvStoreState { c.next }), c.row);
        EXPECT_EQ(harness.state(), c.state);
        const QStringList emitted = harness.log.take();
        // A load ends in one way: one fatalError and no syncComplete, or the reverse. The full
        // list is printed on failure because the count alone says little.
        EXPECT_EQ(emitted.filter(QStringLiteral("fatalError(")).size(), c.state == State::Stopped ? 1 : 0)
            << emitted.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(emitted.filter(QStringLiteral("syncComplete(")).size(), c.state == State::Ready ? 1 : 0)
            << emitted.join(QLatin1Char('|')).toStdString();
    }
}

TEST(DatabaseFsm, BulkEntriesDecodeByTypeNameAndLogWhatTheyCannotUse)
{
    kelo::testing::LogCapture capture;
    Harness harness(withCredentials);
    harness.check(storeState({}));
    harness.process(databasefsm::Proceed {});
    // Planted so that the entry without data below has something to clear.
    harness.aux().tableStates[static_cast<std::size_t>(Type::sheet)].state = TableState::Fetched { emptyTable(21) };
    // A usable table, a known type without data and an unknown name. The last two must not keep
    // the first from being taken.
    harness.process(databasefsm::KeyValueEntries { {
        { QStringLiteral("setting"), QString::fromLatin1(anyTableToBlob(settingTable(2)).toBase64()), 0 },
        { QStringLiteral("sheet"), QString(), 3 },
        { QStringLiteral("nonsense"), QStringLiteral("AAAA"), 0 },
    } });
    // Held as fetched, not as current: a bulk entry comes with a type name and no store key whose
    // numbers could be kept.
    const auto& fetched = std::get<TableState::Fetched>(harness.aux().tableStates[settingType].state);
    EXPECT_EQ(std::get<settingType>(fetched.table).size(), 2U);
    EXPECT_TRUE(harness.aux().tableStates[static_cast<std::size_t>(Type::sheet)].isAbsent());
    // One message for each unusable entry, in the order received, with different texts for a known
    // type and an unknown name.
    EXPECT_EQ(capture.messages(spdlog::level::err),
        (std::vector<std::string> { "Database (DatabaseFsm):  failed to de-serialize table of type sheet",
            "Database (DatabaseFsm):  received get reply with invalid key: nonsense" }));
}

} // namespace
} // namespace kelo::backend
