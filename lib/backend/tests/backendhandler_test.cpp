// The backend handler: run requests and results across the threads, the
// Database's signals always after the current step, and the offline start.
#include "backendtesting.h"
#include "httpsstandin.h"

#include <kelo/backend/backendhandler.h>
#include <kelo/storage/database.h>
#include <kelo/storage/localstorageclient.h>
#include <nkqtbase/objectthread.h>

#include <QDir>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelo::backend {
namespace {

const kelo::ProgramVersion version { 1, 16, 3 };

// Stands for the front end: emits requests, records what comes back.
class FrontEnd : public QObject {
    Q_OBJECT

public:
    // The queued connections make a request run from the handler's event loop, after the emit has
    // returned, even when both live in one thread. scriptLocationsChanged has the default type, so
    // it is direct within one thread and queued across two.
    explicit FrontEnd(BackendHandler* handler)
    {
        connect(this, &FrontEnd::runScript, handler, &BackendHandler::onRunScript, Qt::QueuedConnection);
        connect(this, &FrontEnd::establishServerConnections, handler, &BackendHandler::onEstablishServerConnections,
            Qt::QueuedConnection);
        connect(this, &FrontEnd::loginChanged, handler, &BackendHandler::loginChanged, Qt::QueuedConnection);
        connect(this, &FrontEnd::scriptLocationsChanged, handler, &BackendHandler::scriptLocationsChanged);
        // With `this` as context the lambdas run in the front end's thread, so results and events
        // need no lock though the handler may live in another one.
        connect(handler, &BackendHandler::scriptResult, this, [this](const kelo::ScriptResult& result) {
            results.push_back(result);
            events << QStringLiteral("scriptResult(%1)").arg(result.runId);
        });
        connect(handler, &BackendHandler::databaseLoginRequired, this, [this](const kelo::LoginDataRequest& request) {
            const auto* choice = std::get_if<kelo::LoginDataRequest::DatabaseChoice>(&request.request);
            events << QStringLiteral("databaseLoginRequired(%1)")
                          .arg(choice != nullptr ? choice->databaseNames.join(QLatin1Char(','))
                                                 : QStringLiteral("login"));
            // A single offered database is accepted at once, which lets the offline start go on to
            // its end without the test's help. A request for login data is only recorded, as
            // "login".
            if (choice != nullptr && choice->databaseNames.size() == 1) {
                emit loginChanged(kelo::LoginDataReply::databaseName(choice->databaseNames.front()));
            }
        });
        connect(handler, &BackendHandler::databaseSyncComplete, this,
            [this] { events << QStringLiteral("databaseSyncComplete"); });
        connect(handler, &BackendHandler::databaseFatalError, this,
            [this](const QString& msg) { events << QStringLiteral("databaseFatalError(%1)").arg(msg); });
        connect(handler, &BackendHandler::databasePermissionsChanged, this, [this](const kelo::DatabasePermissions& p) {
            events << QStringLiteral("databasePermissionsChanged(%1)").arg(p.bits());
        });
    }

    std::vector<kelo::ScriptResult> results;
    QStringList events;

signals:
    void runScript(const QString& runId, const QString& script, const QVariantList& args);
    void establishServerConnections(const kelo::DatabaseConfig& config, bool useDbdevServer);
    void loginChanged(const kelo::LoginDataReply& reply);
    void scriptLocationsChanged(const kelo::ScriptLocations& locations);
};

// Members are built before the constructor body runs, so the environment is in place when the
// types are registered.
struct BackendHandlerTest : ::testing::Test {
    BackendHandlerTest() { testing::registerTypesOnce(); }
    testing::IsolatedEnvironment environment;
};

// The two numbers travel as arguments and come back as their sum, 2 + 40 = 42, under the id of the
// request.
TEST_F(BackendHandlerTest, ARunRequestCrossesBothThreadsAndItsResultComesBackWithItsRunId)
{
    // Declared before the front end, so the front end is destroyed first and its connections end
    // while the handler still exists.
    nkqtbase::ObjectThread<BackendHandler> backend(
        true, nullptr, true, false, QStringList {}, QStringLiteral("kelocli"), version);
    FrontEnd front(backend.object());
    emit front.runScript(
        QStringLiteral("run-7"), QStringLiteral("(function (a, b) { return a + b; })"), { QVariant(2), QVariant(40) });
    // The result arrives through this thread's event loop, so the test has to wait instead of
    // reading it right after the emit.
    ASSERT_TRUE(testing::waitUntil([&] { return !front.results.empty(); }));
    EXPECT_EQ(front.results[0].runId, QStringLiteral("run-7"));
    EXPECT_EQ(front.results[0].type, kelo::ScriptResult::Type::Success);
    EXPECT_EQ(front.results[0].returnValue.toInt(), 42);
}

TEST_F(BackendHandlerTest, InSingleThreadModeResultsArriveAtOnceButDatabaseSignalsLater)
{
    BackendHandler handler(false, false, {}, QStringLiteral("kelocli"), version);
    FrontEnd front(&handler);
    // Called as a plain function, not through the queued signal: the result must be recorded by
    // the time the call returns.
    handler.onRunScript(QStringLiteral("r"), QStringLiteral("1 + 1"), {});
    EXPECT_EQ(front.events, QStringList { "scriptResult(r)" });

    handler.onEstablishServerConnections({}, false);
    // Nothing new may be there yet. A database signal sent from inside the slot would already show
    // here.
    EXPECT_EQ(front.events, QStringList { "scriptResult(r)" });
    ASSERT_TRUE(testing::waitUntil([&] { return front.events.contains(QStringLiteral("databaseSyncComplete")); }));
    // The whole list is compared, so the order is tested too: offer, permissions, then the end of
    // the synchronization.
    EXPECT_EQ(front.events,
        (QStringList { "scriptResult(r)", "databaseLoginRequired(default)", "databasePermissionsChanged(3)",
            "databaseSyncComplete" }));
}

// Both values of useDbdevServer must lead to the same offer when no remote host is set.
TEST_F(BackendHandlerTest, TheDatabaseNameOfTheScriptLocationsIsTheOneOfferedOffline)
{
    for (bool useDbdevServer : { false, true }) {
        // Each round gets its own environment, so the second cannot find what the first one
        // stored.
        testing::IsolatedEnvironment fresh;
        nkqtbase::ObjectThread<BackendHandler> backend(
            true, nullptr, true, false, QStringList {}, QStringLiteral("kelocli"), version);
        FrontEnd front(backend.object());
        // Sent before the connection request. Both are queued to the same thread and arrive in
        // this order, so the name is known when the start offers it.
        emit front.scriptLocationsChanged(kelo::ScriptLocations { QStringLiteral("werk"), QString() });
        emit front.establishServerConnections({}, useDbdevServer);
        ASSERT_TRUE(testing::waitUntil([&] { return front.events.contains(QStringLiteral("databaseSyncComplete")); }));
        EXPECT_EQ(front.events.first(), QStringLiteral("databaseLoginRequired(werk)"));
    }
}

// A host is set but no pinned certificates, and the start fails at the TLS set-up, before any
// login is asked for.
TEST_F(BackendHandlerTest, AFailedTlsSetUpBecomesAFatalErrorAfterTheSlotReturns)
{
    {
        // The block ends the settings object, which writes the host out before the handler reads
        // it.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
            QCoreApplication::applicationName());
        settings.setValue(QStringLiteral("TableStorage/host"), QStringLiteral("127.0.0.1:9"));
    }
    BackendHandler handler(false, false, {}, QStringLiteral("kelocli"), version);
    FrontEnd front(&handler);
    handler.onEstablishServerConnections({}, false);
    EXPECT_TRUE(front.events.isEmpty());
    // The error waits in the event queue until the slot is done; this delivers it.
    testing::drainEvents();
    EXPECT_EQ(front.events,
        QStringList { "databaseFatalError(Cannot create certificate.  Please check your SSL installation.)" });
}

// With a valid pinned certificate the set-up succeeds, and the start asks for login data instead
// of offering a local database.
TEST_F(BackendHandlerTest, ALoginRequestOfTheStartIsDeliveredOnlyAfterTheSlotReturns)
{
    QTemporaryDir directory;
    const auto certificate = testing::makeCertificate(directory.path(), QStringLiteral("pin"));
    // Ends the test here, as the optional is dereferenced below.
    ASSERT_TRUE(certificate.has_value());
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
            QCoreApplication::applicationName());
        settings.setValue(QStringLiteral("TableStorage/host"), QStringLiteral("127.0.0.1:9"));
        settings.setValue(QStringLiteral("TableStorage/pinned_certificates"), certificate->pem);
    }
    BackendHandler handler(false, false, {}, QStringLiteral("kelocli"), version);
    FrontEnd front(&handler);
    handler.onEstablishServerConnections({}, false);
    EXPECT_TRUE(front.events.isEmpty());
    testing::drainEvents();
    // "login" is not answered by the front end, so nothing may follow it.
    EXPECT_EQ(front.events, QStringList { "databaseLoginRequired(login)" });
}

// Covers both directions: the start delivers tables to the engine, and a table sent by the engine
// reaches the storage client.
TEST_F(BackendHandlerTest, TablesFlowFromTheStoreToTheEngineAndBack)
{
    BackendHandler handler(false, false, {}, QStringLiteral("kelocli"), version);
    FrontEnd front(&handler);
    int tableDeliveries = 0;
    QObject::connect(handler.scriptEngine(), &ScriptEngineBase::databaseTablesChanged, &front,
        [&](const kelo::rowapi::AnyTables&, const kelo::DbStateMap&) { ++tableDeliveries; });
    const auto stored
        = testing::spyOn(handler.database()->storageClient(), &nkqtbase::StorageClient::kvStoreEntriesPutSuccessful);
    emit front.establishServerConnections({}, false);
    ASSERT_TRUE(testing::waitUntil([&] { return front.events.contains(QStringLiteral("databaseSyncComplete")); }));
    // Exactly one delivery, and it has to come no later than databaseSyncComplete.
    EXPECT_EQ(tableDeliveries, 1);

    rowapi::Rows<rowapi::Type::setting> rows { { QStringLiteral("k"), QStringLiteral("v") } };
    // Stands for a commit by a script. The type's number is also its index in the variant, which
    // is how the rows become a setting table.
    emit handler.scriptEngine()->setDatabaseTables(
        { rowapi::AnyTable(std::in_place_index<static_cast<std::size_t>(rowapi::Type::setting)>, rows) });
    // The put ends later, so the test waits for the client's signal.
    ASSERT_TRUE(testing::waitUntil([&] { return stored->size() == 1; }));
}

// Runs script text through the handler and waits for its result: the return
// value as text, or "error: " and the message.
QString runAndWait(FrontEnd& front, const QString& script)
{
    // Remembers the count so that a result of an earlier call is not taken for this one. The run
    // id can stay the same because each call waits for its result.
    const std::size_t before = front.results.size();
    emit front.runScript(QStringLiteral("r"), script, {});
    // After a timeout the text matches no expected value, so the caller's check fails with a
    // readable reason.
    if (!testing::waitUntil([&] { return front.results.size() > before; })) {
        return QStringLiteral("no result");
    }
    const kelo::ScriptResult& result = front.results.back();
    return result.type == kelo::ScriptResult::Type::Success ? result.returnValue.toString()
                                                            : QStringLiteral("error: ") + result.error;
}

// Makes the default local database refuse every write, or accept them again.
void refuseWrites(bool refuse)
{
    // Builds the path from the store's own directory and id functions, so that the trigger lands
    // in the file the handler has open.
    const QString file = QDir(LocalStorageClient::defaultDirectory())
                             .filePath(LocalStorageClient::databaseUuid(LocalStorageClient::defaultDatabaseName())
                                 + QStringLiteral(".sqlite"));
    {
        // db and query live in this block because a connection must not be in use when
        // removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("refusal"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // The trigger is part of the database file, so it also stops inserts made through the
        // store's own connection. Its text, "store refuses", comes back in the script's error. A
        // failed assertion leaves only this function; the test itself goes on.
        ASSERT_TRUE(query.exec(refuse ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON entries "
                                                       "BEGIN SELECT RAISE(ABORT, 'store refuses'); END")
                                      : QStringLiteral("DROP TRIGGER refuse")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("refusal"));
}

// %1 takes the value to store. The last expression is the script's return value, so "ok" means
// that commit() returned without throwing.
const QString setSetting = QStringLiteral(
    "kelo.tables.setInternalTable({type: 'setting', content: [{key: 'k', value: '%1'}]}); kelo.tables.commit(); 'ok'");

// A commit takes its tables as stored only on the store's word, a refused
// write ends the script call with the store's reason and goes out again with
// the next commit, and a later start reads what was stored.
TEST_F(BackendHandlerTest, ACommitEndsWithTheAnswerOfTheEmbeddedStore)
{
    for (const bool threaded : { false, true }) {
        SCOPED_TRACE(threaded ? "threaded" : "single thread");
        // Outlives the inner block, so the second handler finds the store that the first one left,
        // while each round of the loop starts with a new one.
        testing::IsolatedEnvironment store;
        {
            // The block destroys the first handler before the second starts, so what is read at
            // the end can only come from the store.
            BackendHandler handler(threaded, false, {}, QStringLiteral("kelocli"), version);
            FrontEnd front(&handler);
            const auto stored = testing::spyOn(handler.database(), &Database::tablesStored);
            const auto notStored = testing::spyOn(handler.database(), &Database::tablesNotStored);
            emit front.establishServerConnections({}, false);
            ASSERT_TRUE(
                testing::waitUntil([&] { return front.events.contains(QStringLiteral("databaseSyncComplete")); }));
            // The delivery reaches the engine before the first run.
            EXPECT_EQ(runAndWait(front, "kelo.tables.permissions().write"), "true");

            EXPECT_EQ(runAndWait(front, setSetting.arg("1")), "ok");
            EXPECT_EQ(stored->size(), 1u);
            // Nothing was set since the confirmed commit, so there is nothing to send and the
            // count stays at 1.
            EXPECT_EQ(runAndWait(front, "kelo.tables.commit(); 'ok'"), "ok");
            EXPECT_EQ(stored->size(), 1u) << "a confirmed table is not sent again";

            refuseWrites(true);
            const QString refused = runAndWait(front, setSetting.arg("2"));
            EXPECT_TRUE(refused.startsWith("error: ")) << refused.toStdString();
            EXPECT_TRUE(refused.contains("Network error: store refuses")) << refused.toStdString();
            EXPECT_TRUE(refused.contains("  Tables are not synchronized with DB server.")) << refused.toStdString();
            // The refused write is reported as not stored, and the count of stored tables has not
            // moved from 1.
            EXPECT_EQ(notStored->size(), 1u);
            refuseWrites(false);
            // No table is set again here. The commit succeeds and the count goes to 2 only because
            // the refused table was still waiting to be sent.
            EXPECT_EQ(runAndWait(front, "kelo.tables.commit(); 'ok'"), "ok");
            EXPECT_EQ(stored->size(), 2u) << "the refused table went out again";
        }
        BackendHandler handler(threaded, false, {}, QStringLiteral("kelocli"), version);
        FrontEnd front(&handler);
        emit front.establishServerConnections({}, false);
        ASSERT_TRUE(testing::waitUntil([&] { return front.events.contains(QStringLiteral("databaseSyncComplete")); }));
        // "2" is the value whose first write was refused. Had the refusal been taken for success,
        // the later commit would have sent nothing and "1" would be read here.
        EXPECT_EQ(runAndWait(front, "kelo.tables.get('setting').content[0].value"), "2");
    }
}

} // namespace
} // namespace kelo::backend

#include "backendhandler_test.moc"
