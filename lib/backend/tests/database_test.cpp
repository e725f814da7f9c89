// The Database around its machines: the migration list, the type registry, the
// intake of replies, requests and the refusal of uploads it cannot store.
#include "backendtesting.h"

#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/storage/auxdata.h>
#include <kelo/storage/connectionfsm.h>
#include <kelo/storage/databasefsm.h>
#include <kelo/testing/logcapture.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace kelo::backend {
namespace {

using nkqtbase::StorageClient;
using rowapi::Type;
using testing::FakeStorageClient;
using testing::SignalLog;

// Runs a real Database against a fake storage client and canned network replies, then checks which
// signals it emits, what it logs and which tables it holds. Tests push events into connectionFsm()
// and databaseFsm() or call entry points such as onSetTables() and onNetworkFinished(), and
// compare the text lines collected in log. online() has to come first where a test needs a chosen
// database. Work that the Database queues runs when drainEvents() is called, so a check placed
// before that call sees the state without it.
struct DatabaseTest : ::testing::Test {
    DatabaseTest()
        : client(new FakeStorageClient(false))
        , database(false, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 }, client)
        , log(database)
        , network(new testing::CannedNetworkAccessManager)
    {
        testing::registerTypesOnce();
        database.setNetworkAccessManager(network);
    }

    // Takes the Database to an opened "main". Both lists hold database names: a name in
    // credentials gives the account a login for it, a name in readOnly forbids uploads to it. The
    // final take() drops the lines logged on the way, so a test starts with an empty log.
    void online(const QStringList& credentials = {}, const QStringList& readOnly = {})
    {
        database.establishServerConnections({});
        database.connectionFsm().process(
            connectionfsm::AccountDataReceived { testing::account({ "main" }, readOnly, credentials) });
        database.connectionFsm().process(connectionfsm::DatabaseNameEntered { QStringLiteral("main") });
        log.take();
    }

    // Writes the store listing straight into the aux data, past the machine, and returns what
    // reportSyncComplete() emits, joined by '|'. A second signal would show up in the text and
    // break the comparison.
    QString syncCompleteFor(std::initializer_list<const char*> keys, bool anyTableHeld = true)
    {
        AuxData& aux = database.auxData();
        // emplace() replaces the listing of an earlier call, so several calls in one test do not
        // add up.
        aux.keyValueState.emplace();
        for (const char* k : keys) {
            aux.keyValueState->entries.push_back({ QString::fromLatin1(k), QStringLiteral("s") });
        }
        // Slot 0 stands for "some table is held". It is set in both branches because a previous
        // call in the same test may have left the other value. Holding type 0 does not take it off
        // the migration list: allBut({}) still contains 0, since a listed key is what counts.
        if (anyTableHeld) {
            aux.tableStates[0].state = TableState::Fetched {};
        } else {
            aux.tableStates[0].state = TableState::Absent {};
        }
        log.take();
        database.reportSyncComplete();
        return log.take().join(QLatin1Char('|'));
    }

    // Members are built in this order and destroyed in reverse. The environment therefore
    // surrounds the whole life of the Database, client exists before the constructor that receives
    // it, and log attaches to a finished Database. The fixture deletes neither client nor network
    // itself.
    testing::IsolatedEnvironment environment;
    FakeStorageClient* client;
    Database database;
    SignalLog log;
    testing::CannedNetworkAccessManager* network;
};

// Builds the expected signal line from the types that need no migration. allBut({ 21 }) lists 0 to
// 20 and then 22 onwards; allBut({}) lists every type number below tableTypeCount.
QString allBut(std::initializer_list<int> kept)
{
    QStringList numbers;
    for (int t = 0; t < static_cast<int>(tableTypeCount); ++t) {
        if (std::find(kept.begin(), kept.end(), t) == kept.end()) {
            numbers << QString::number(t);
        }
    }
    return QStringLiteral("syncComplete([%1],false)").arg(numbers.join(QLatin1Char(',')));
}

TEST_F(DatabaseTest, TablesToMigrateAreThoseWithoutAReadableKeyOfTheCurrentVersion)
{
    // Sheet is type 21, version 3.
    EXPECT_EQ(syncCompleteFor({ "table_sheet_0_3", "table_sheet_0_2" }), allBut({ 21 }));
    // A key of version 2 is older than the current 3, so sheet stays on the list.
    EXPECT_EQ(syncCompleteFor({ "table_sheet_0_2" }), allBut({}));
    // A newer version does not count as current either; the match has to be exact.
    EXPECT_EQ(syncCompleteFor({ "table_sheet_0_4" }), allBut({}));
    // The number before the version matters too: 1 in that place is not accepted, although the
    // version is right.
    EXPECT_EQ(syncCompleteFor({ "table_sheet_1_3" }), allBut({}));
    // Four near misses: a capital letter in the type name, no version, a version that is no
    // number, and the bare type name. None of them counts as a key of sheet.
    EXPECT_EQ(syncCompleteFor({ "table_Sheet_0_3", "table_sheet_0", "table_sheet_0_x", "sheet" }), allBut({}));
    EXPECT_EQ(syncCompleteFor({}), allBut({}));
    // Nothing held at all: nothing to migrate, whatever the store lists.
    EXPECT_EQ(syncCompleteFor({ "table_sheet_0_2" }, false), QStringLiteral("syncComplete([],false)"));
}

TEST_F(DatabaseTest, AStoredTableThatCannotBeReadIsNamedAtErrorLevel)
{
    // sheetMaterial (type 0) is held; sheet has a key of a newer version only,
    // tube (type 37) a key whose blob did not read.
    kelo::testing::LogCapture capture;
    // Called for its log output; the returned line is not used. Sheet has two unreadable keys,
    // versions 4 and 5, but is named once, and "other" is no table key and yields no message.
    syncCompleteFor({ "table_sheetMaterial_0_0", "table_sheet_0_4", "table_sheet_0_5", "table_tube_0_0", "other" });
    EXPECT_EQ(capture.messages(spdlog::level::err),
        (std::vector<std::string> { "Database (DatabaseFsm):  stored table sheet cannot be read and is not used",
            "Database (DatabaseFsm):  stored table tube cannot be read and is not used" }));
}

// The registry counts versions from one while the store keys count from zero: sheet is 3 in
// table_sheet_0_3 and 4 here.
TEST_F(DatabaseTest, TheRegistryNamesEveryTypeWithItsVersionPlusOne)
{
    const QJsonArray registry = QJsonDocument::fromJson(Database::tableTypeRegistry()).array();
    ASSERT_EQ(registry.size(), 57);
    // Compares raw bytes, which also pins the order of the types, the order of the two fields and
    // the compact form without spaces. The parsed array above would not notice a change in those.
    EXPECT_TRUE(Database::tableTypeRegistry().startsWith(
        R"([{"key":"sheetMaterial","version":1},{"key":"sheetMaterialDensity","version":2},)"));
    const auto versionOf = [&registry](const char* name) {
        for (const QJsonValue& entry : registry) {
            if (entry.toObject().value(QLatin1String("key")).toString() == QLatin1String(name)) {
                return entry.toObject().value(QLatin1String("version")).toInt();
            }
        }
        // No entry has this version, so a name absent from the registry fails the comparison
        // instead of passing as some default.
        return -1;
    };
    EXPECT_EQ(versionOf("sheet"), 4);
    for (const char* name : { "laserSheetCuttingMaxThickness", "packaging", "transportationCosts", "sheetModulus",
             "upperDieGroup", "lowerDieGroup" }) {
        // The name is added to the message because all six types share this line and a failure
        // would otherwise not tell which one it was.
        EXPECT_EQ(versionOf(name), 3) << name;
    }
    EXPECT_EQ(versionOf("process"), 2);
    EXPECT_EQ(versionOf("tubeMaterialScrapValue"), 1);
}

TEST_F(DatabaseTest, RequestsCarryTheVersionTheKindAndCredentialsOnlyOnceADatabaseIsChosen)
{
    // No database is chosen yet, so there is no login to put into the URL.
    QNetworkRequest before = database.buildStorageRequest(QStringLiteral("/"), 0, {});
    EXPECT_TRUE(before.url().userName().isEmpty());

    online({ "main" });
    const QNetworkRequest request = database.buildStorageRequest(
        QStringLiteral("/key_value_storage_v0"), 1, { { QStringLiteral("config"), QStringLiteral(R"([{"a":1}])") } });
    EXPECT_EQ(request.url().scheme(), QStringLiteral("https"));
    // The path given by the caller is appended to the service's own prefix, /db/release.
    EXPECT_EQ(request.url().path(), QStringLiteral("/db/release/key_value_storage_v0"));
    EXPECT_EQ(request.url().userName(), QStringLiteral("user-main"));
    EXPECT_EQ(request.url().password(), QStringLiteral("secret-main"));
    // Fully decoded, so that the brackets and quotes of the JSON value compare as plain text.
    const QList<QPair<QString, QString>> items = QUrlQuery(request.url()).queryItems(QUrl::FullyDecoded);
    // ASSERT rather than EXPECT: the lines below index items 0 to 3 and must not run on a shorter
    // list.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], qMakePair(QStringLiteral("major"), QStringLiteral("1")));
    EXPECT_EQ(items[1], qMakePair(QStringLiteral("minor"), QStringLiteral("16")));
    EXPECT_EQ(items[2], qMakePair(QStringLiteral("patch"), QStringLiteral("3")));
    // The caller's parameters follow the three version numbers, which come from ProgramVersion {
    // 1, 16, 3 }.
    EXPECT_EQ(items[3], qMakePair(QStringLiteral("config"), QStringLiteral(R"([{"a":1}])")));
    EXPECT_EQ(request.header(QNetworkRequest::ContentTypeHeader).toString(),
        QStringLiteral("application/x-www-form-urlencoded"));
    // The kind passed as the second argument travels in the User attribute of the request.
    EXPECT_EQ(request.attribute(QNetworkRequest::User).toInt(), 1);
}

TEST_F(DatabaseTest, NoCredentialsForAnotherDatabase)
{
    // The account has a login for "other", but the opened database is "main". A login must not be
    // sent along for a database it does not belong to.
    online({ "other" });
    EXPECT_TRUE(database.buildStorageRequest(QStringLiteral("/"), 0, {}).url().userName().isEmpty());
}

TEST_F(DatabaseTest, OnlyFinishedRepliesOfRealRequestsReachTheMachines)
{
    // The login is needed for the walk below: without it the last Proceed would end in Ready, and
    // no reply would be awaited.
    online({ "main" });
    database.auxData().tableStates.fill(TableState {});
    database.databaseFsm().process(databasefsm::KvStoreState {});
    database.databaseFsm().process(databasefsm::CacheReadResult {});
    database.databaseFsm().process(databasefsm::Proceed {});
    database.databaseFsm().process(databasefsm::Proceed {}); // to FetchingConfiguredEntries
    // In this state a failed reply moves the machine to FetchingTableBlob. That makes a reply that
    // wrongly gets through visible as a change of state.
    ASSERT_EQ(database.databaseFsm().state(), databasefsm::State::FetchingConfiguredEntries);

    // This reply is finished and failed, so the preconnect scheme of its URL is what keeps it from
    // the machine.
    auto* warmUp = new testing::CannedReply(QNetworkRequest(QUrl(QStringLiteral("preconnect-https://host/"))));
    warmUp->setOutcome({}, QNetworkReply::ConnectionRefusedError, true);
    database.onNetworkFinished(warmUp);
    auto* running = new testing::CannedReply(QNetworkRequest(QUrl(QStringLiteral("https://host/"))));
    // The last argument marks the reply as not finished, so its error must not be taken as an
    // outcome yet.
    running->setOutcome({}, QNetworkReply::ConnectionRefusedError, false);
    database.onNetworkFinished(running);
    // TLS errors are only logged: the reply's finished decides, once.
    auto* tls = new testing::CannedReply(QNetworkRequest(QUrl(QStringLiteral("https://host/"))));
    tls->setOutcome({}, QNetworkReply::SslHandshakeFailedError, true);
    database.onSslErrors(tls, { QSslError(QSslError::CertificateUntrusted) });
    // One check for the three calls above; had any of them reached the machine as an error, the
    // state would already have moved.
    EXPECT_EQ(database.databaseFsm().state(), databasefsm::State::FetchingConfiguredEntries);

    database.onNetworkFinished(tls);
    // Exactly one step on. If the TLS error had been counted a second time, the machine would have
    // gone past this state to Ready.
    EXPECT_EQ(database.databaseFsm().state(), databasefsm::State::FetchingTableBlob);
    testing::drainEvents();
}

TEST_F(DatabaseTest, AReplyThatLeadsNowhereCountsAsFailedWhileAReplyIsAwaited)
{
    struct ReplyCase {
        QByteArray body;
        databasefsm::State next;
    };
    // Awaiting the bulk entries: every one of these must move the machine on.
    const std::vector<ReplyCase> cases = {
        { "", databasefsm::State::FetchingTableBlob },
        { R"({"unknown": 1})", databasefsm::State::FetchingTableBlob },
        { R"({"rootInformation": {"running": true, "minVersionMajor": 1, "minVersionMinor": 0, "minVersionPatch": 0,
             "latestVersionMajor": 1, "latestVersionMinor": 0, "latestVersionPatch": 0, "dbRevNumber": 1}})",
            databasefsm::State::FetchingTableBlob },
        { R"({"getReply": {"type": "keyValueStorageEntries", "dbRevNumber": 1, "data": []}})",
            databasefsm::State::FetchingTableBlob },
    };
    // Each case builds its own Database, because a reply moves the machine out of the state that
    // the next case has to start from. The local environment hides the one of the fixture.
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        testing::IsolatedEnvironment environment;
        Database db(false, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 }, new FakeStorageClient);
        db.setNetworkAccessManager(new testing::CannedNetworkAccessManager);
        db.establishServerConnections({});
        db.connectionFsm().process(connectionfsm::AccountDataReceived { testing::account({ "main" }, {}, { "main" }) });
        db.connectionFsm().process(connectionfsm::DatabaseNameEntered { QStringLiteral("main") });
        db.databaseFsm().process(databasefsm::KvStoreState {});
        db.databaseFsm().process(databasefsm::CacheReadResult {});
        db.databaseFsm().process(databasefsm::Proceed {});
        db.databaseFsm().process(databasefsm::Proceed {});
        ASSERT_EQ(db.databaseFsm().state(), databasefsm::State::FetchingConfiguredEntries);
        auto* reply = new testing::CannedReply(QNetworkRequest(QUrl(QStringLiteral("https://host/"))));
        reply->setOutcome(c.body, QNetworkReply::NoError, true);
        db.onNetworkFinished(reply);
        // The last case is a valid reply with no entries: the machine takes it, stays in this
        // state and queues a proceed, which has to be delivered here. The other cases count as
        // failures and have moved on inside onNetworkFinished().
        if (db.databaseFsm().state() == databasefsm::State::FetchingConfiguredEntries) {
            testing::drainEvents(); // the proceed after taking the entries
        }
        EXPECT_EQ(db.databaseFsm().state(), c.next);
    }
}

TEST_F(DatabaseTest, InSingleThreadModeTheCacheResultStillArrivesAsALaterEvent)
{
    online();
    database.onKvStoreState({}, {});
    // Checked before events are drained: the cache result must not be delivered from inside
    // onKvStoreState().
    EXPECT_FALSE(database.auxData().cachedTablesTaken);
    EXPECT_EQ(database.databaseFsm().state(), databasefsm::State::LoadingCache);
    testing::drainEvents();
    EXPECT_TRUE(database.auxData().cachedTablesTaken);
    // One drain carries the machine through the cache result and the queued proceeds. With an
    // empty store listing and no login there is nothing to fetch, so it ends in Ready.
    EXPECT_EQ(database.databaseFsm().state(), databasefsm::State::Ready);
}

TEST_F(DatabaseTest, AnUploadOutsideReadyIsReportedNotDropped)
{
    kelo::testing::LogCapture capture;
    online();
    // After online() the machine is still loading. There it ignores a SetTables event without a
    // signal, so the report expected below comes from onSetTables() itself.
    database.onSetTables({});
    EXPECT_EQ(log.take(),
        QStringList { "recoverableError(Database is not ready.  Tables are not synchronized with DB server.)" });
    EXPECT_EQ(capture.messages(spdlog::level::err),
        std::vector<std::string> {
            "Database (DatabaseFsm):  Database is not ready.  Tables are not synchronized with DB server." });
}

// One row whose value serves as the label of the upload; Answers reads it back to tell which
// upload was answered. The number of a type is also its index in the variant.
rowapi::AnyTables settingTable(const char* value)
{
    rowapi::Rows<Type::setting> rows { { QStringLiteral("key"), QString::fromLatin1(value) } };
    return { rowapi::AnyTable(std::in_place_index<static_cast<std::size_t>(Type::setting)>, rows) };
}

// Every upload ends in exactly one answer, matched to it in order.
struct Answers {
    // The lambdas capture this, so the object has to stay where it is for as long as the Database
    // may emit. They read the first row of the first table, which means each upload in these tests
    // needs a setting table with a row.
    explicit Answers(Database& database)
    {
        QObject::connect(&database, &Database::tablesStored, &database, [this](const rowapi::AnyTables& tables) {
            lines << QStringLiteral("stored(%1)").arg(std::get<rowapi::Rows<Type::setting>>(tables.at(0)).at(0).value);
        });
        QObject::connect(&database, &Database::tablesNotStored, &database,
            [this](const rowapi::AnyTables& tables, const QString& reason) {
                lines << QStringLiteral("notStored(%1: %2)")
                             .arg(std::get<rowapi::Rows<Type::setting>>(tables.at(0)).at(0).value, reason);
            });
    }
    QStringList lines;
};

TEST_F(DatabaseTest, UploadsAreAnsweredInOrderAndOnlyTheStoreConfirmsThem)
{
    Answers answers(database);
    // Sent before a database is chosen; it is refused at once and must not be kept for later.
    database.onSetTables(settingTable("early"));
    online();
    database.onKvStoreState({}, {});
    testing::drainEvents();
    ASSERT_EQ(database.databaseFsm().state(), databasefsm::State::Ready);

    database.onSetTables(settingTable("a"));
    database.onSetTables(settingTable("b"));
    testing::drainEvents();
    // Both uploads have gone to the client, yet the answers below still hold just the refusal of
    // "early".
    EXPECT_EQ(client->calls.filter(QStringLiteral("putKvStoreEntries")).size(), 2);
    EXPECT_EQ(answers.lines,
        QStringList { "notStored(early: Database is not ready.  Tables are not synchronized with DB "
                      "server.)" })
        << "sent is not stored";
    answers.lines.clear();

    // The confirmation names no upload. It is matched to the oldest one waiting, "a", and the
    // error after it to "b".
    emit client->kvStoreEntriesPutSuccessful({});
    emit client->error(
        { StorageClient::KvStoreArgs {} }, StorageClient::Error::networkError, QStringLiteral("disk full"));
    testing::drainEvents();
    EXPECT_EQ(answers.lines,
        (QStringList {
            "stored(a)", "notStored(b: Network error: disk full  Tables are not synchronized with DB server.)" }));
    // The stored table is what the Database now holds under its current key.
    const TableState& state = database.auxData().tableStates[static_cast<std::size_t>(Type::setting)];
    ASSERT_TRUE(state.isCurrent());
    EXPECT_EQ(std::get<rowapi::Rows<Type::setting>>(*state.table()).at(0).value, QStringLiteral("a"));

    // An answer nobody waits for changes nothing.
    answers.lines.clear();
    emit client->kvStoreEntriesPutSuccessful({});
    testing::drainEvents();
    EXPECT_TRUE(answers.lines.isEmpty());
}

TEST_F(DatabaseTest, AReadOnlyDatabaseRefusesTheUploadWithItsReason)
{
    Answers answers(database);
    online({}, { QStringLiteral("main") });
    database.onKvStoreState({}, {});
    testing::drainEvents();
    ASSERT_EQ(database.databaseFsm().state(), databasefsm::State::Ready);
    database.onSetTables(settingTable("a"));
    // No events are drained after the upload, so the refusal is given within onSetTables() itself.
    // The check below shows that nothing was handed to the client.
    EXPECT_EQ(answers.lines,
        QStringList { "notStored(a: Database is read-only.  Tables are not synchronized with DB server.)" });
    EXPECT_TRUE(client->calls.filter(QStringLiteral("putKvStoreEntries")).isEmpty());
}

TEST_F(DatabaseTest, ProxyAuthenticationIsLoggedAndStopsWhileTheAccountIsAwaited)
{
    kelo::testing::LogCapture capture;
    database.establishServerConnections({});
    log.take();
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.example"), 3128);
    // A null authenticator is passed: the handler has to report the request without filling in a
    // login.
    database.onProxyAuthenticationRequired(proxy, nullptr);
    EXPECT_EQ(log.take(), QStringList { "proxyAuthRequired()" });
    // The message carries the host but not the port.
    EXPECT_EQ(capture.messages(spdlog::level::err),
        std::vector<std::string> { "Proxy authentication required for: proxy.example" });
}

} // namespace
} // namespace kelo::backend
