// The connection machine, row by row, against a passive storage client.
#include "backendtesting.h"

#include <kelo/storage/auxdata.h>
#include <kelo/storage/connectionfsm.h>
#include <kelo/storage/databasefsm.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>

#include <functional>

namespace kelo::backend {
namespace {

using testing::FakeStorageClient;
using testing::SignalLog;
using State = connectionfsm::State;

enum class Start { idle, awaitingLogin, awaitingAccountData, awaitingSelection, online, stopped };

struct Harness {
    explicit Harness(bool needsLogin)
        : client(new FakeStorageClient(needsLogin))
        , database(false, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 }, client)
        , log(database)
    {
        testing::registerTypesOnce();
    }

    int process(const connectionfsm::Event& event) { return database.connectionFsm().process(event); }
    State state() { return database.connectionFsm().state(); }

    void reach(Start start)
    {
        if (start != Start::idle) {
            database.establishServerConnections(kelo::DatabaseConfig {});
            if (client->needsLogin() && start != Start::awaitingLogin) {
                process(connectionfsm::LoginEntered { QStringLiteral("u") });
            }
        }
        if (start == Start::stopped) {
            process(connectionfsm::ProxyAuthenticationRequired {});
        } else if (start == Start::awaitingSelection || start == Start::online) {
            process(connectionfsm::AccountDataReceived { testing::account({ "A", "B", "A" }) });
            if (start == Start::online) {
                process(connectionfsm::DatabaseNameEntered { QStringLiteral("B") });
            }
        }
        log.take();
    }

    testing::IsolatedEnvironment environment;
    FakeStorageClient* client;
    Database database;
    SignalLog log;
};

kelo::backend::AccountData withLimits(
    std::optional<kelo::ProgramVersion> minimum, std::optional<kelo::ProgramVersion> maximum)
{
    kelo::backend::AccountData data = testing::account({ "A" });
    data.clientVersionLimits = { minimum, maximum };
    return data;
}

struct Case {
    const char* name;
    bool needsLogin;
    Start start;
    std::function<connectionfsm::Event()> event;
    int row;
    State next;
    QStringList emitted;
};

nkqtbase::StorageClient::RequestArgs loginRequest()
{
    return { nkqtbase::StorageClient::LoginArgs { QString() } };
}

TEST(ConnectionFsm, EveryRowTakesItsTransitionAndEmitsInOrder)
{
    const std::vector<Case> cases = {
        { "1 start asks for the login", true, Start::idle, [] { return connectionfsm::Start {}; }, 1,
            State::AwaitingLogin, { "loginRequired(login:)" } },
        { "12 start without login sends the empty login", false, Start::idle, [] { return connectionfsm::Start {}; },
            12, State::AwaitingAccountData, { "requestAccountData()" } },
        { "2 login is sent", true, Start::awaitingLogin,
            [] { return connectionfsm::LoginEntered { QStringLiteral("u") }; }, 2, State::AwaitingAccountData,
            { "requestAccountData(u)" } },
        { "3 below the minimum", false, Start::awaitingAccountData,
            [] {
                return connectionfsm::AccountDataReceived { withLimits(
                    kelo::ProgramVersion { 1, 16, 4 }, std::nullopt) };
            },
            3, State::Stopped, { "clientVersionError(1.16.4,0)" } },
        { "3 above the maximum", false, Start::awaitingAccountData,
            [] {
                return connectionfsm::AccountDataReceived { withLimits(
                    std::nullopt, kelo::ProgramVersion { 1, 15, 9 }) };
            },
            3, State::Stopped, { "clientVersionError(1.15.9,1)" } },
        { "3 the minimum is tested first", false, Start::awaitingAccountData,
            [] {
                return connectionfsm::AccountDataReceived { withLimits(
                    kelo::ProgramVersion { 2, 0, 0 }, kelo::ProgramVersion { 1, 0, 0 }) };
            },
            3, State::Stopped, { "clientVersionError(2.0.0,0)" } },
        { "4 no database", false, Start::awaitingAccountData,
            [] { return connectionfsm::AccountDataReceived { testing::account({}) }; }, 4, State::Stopped,
            { "accessDenied()" } },
        { "5 inclusive limits accept the version", false, Start::awaitingAccountData,
            [] {
                return connectionfsm::AccountDataReceived { withLimits(
                    kelo::ProgramVersion { 1, 16, 3 }, kelo::ProgramVersion { 1, 16, 3 }) };
            },
            5, State::AwaitingDatabaseSelection, { "loginRequired(choice:[A],)" } },
        { "5 names in account order, duplicates kept", false, Start::awaitingAccountData,
            [] {
                return connectionfsm::AccountDataReceived { testing::account({ "A", "B", "A" }) };
            },
            5, State::AwaitingDatabaseSelection, { "loginRequired(choice:[A,B,A],)" } },
        { "6 proxy authentication", false, Start::awaitingAccountData,
            [] { return connectionfsm::ProxyAuthenticationRequired { QStringLiteral("proxy") }; }, 6, State::Stopped,
            { "proxyAuthRequired()" } },
        { "13 the login request failed", false, Start::awaitingAccountData,
            [] {
                return connectionfsm::StorageError { loginRequest(), nkqtbase::StorageClient::Error::networkError,
                    QStringLiteral("down") };
            },
            13, State::Stopped, { "fatalError(Network error)" } },
        { "7 a listed name goes online", false, Start::awaitingSelection,
            [] { return connectionfsm::DatabaseNameEntered { QStringLiteral("B") }; }, 7, State::Online,
            { "permissionsChanged(2)", "getKvStoreState(,uuid-B)" } },
        { "8 an unknown name asks again", false, Start::awaitingSelection,
            [] { return connectionfsm::DatabaseNameEntered { QStringLiteral("C") }; }, 8,
            State::AwaitingDatabaseSelection, { "loginRequired(choice:[A,B,A],)" } },
        { "8 names are compared with case", false, Start::awaitingSelection,
            [] { return connectionfsm::DatabaseNameEntered { QStringLiteral("b") }; }, 8,
            State::AwaitingDatabaseSelection, { "loginRequired(choice:[A,B,A],)" } },
        { "11 a storage error goes on to the database machine", false, Start::online,
            [] {
                return connectionfsm::StorageError { { nkqtbase::StorageClient::KvStoreArgs {} },
                    nkqtbase::StorageClient::Error::accessDenied, QString() };
            },
            11, State::Online, { "fatalError(Access denied)" } },
        // Dropped: every other pair.
        { "a second login", true, Start::awaitingAccountData,
            [] { return connectionfsm::LoginEntered { QStringLiteral("v") }; }, 0, State::AwaitingAccountData, {} },
        { "a name while the login is awaited", true, Start::awaitingLogin,
            [] { return connectionfsm::DatabaseNameEntered { QStringLiteral("A") }; }, 0, State::AwaitingLogin, {} },
        { "a storage error while a name is awaited", false, Start::awaitingSelection,
            [] {
                return connectionfsm::StorageError { loginRequest(), nkqtbase::StorageClient::Error::networkError,
                    QString() };
            },
            0, State::AwaitingDatabaseSelection, {} },
        { "proxy authentication after the account data", false, Start::online,
            [] { return connectionfsm::ProxyAuthenticationRequired {}; }, 0, State::Online, {} },
        { "nothing after stopping", false, Start::stopped,
            [] { return connectionfsm::DatabaseNameEntered { QStringLiteral("A") }; }, 0, State::Stopped, {} },
        { "a second start", false, Start::online, [] { return connectionfsm::Start {}; }, 0, State::Online, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness harness(c.needsLogin);
        harness.reach(c.start);
        EXPECT_EQ(harness.process(c.event()), c.row);
        EXPECT_EQ(harness.state(), c.next);
        EXPECT_EQ(harness.log.take(), c.emitted);
    }
}

TEST(ConnectionFsm, VersionErrorAndProxyStopTheDatabaseMachineToo)
{
    Harness harness(false);
    harness.reach(Start::awaitingAccountData);
    harness.process(connectionfsm::ProxyAuthenticationRequired {});
    // Stopped: the database machine never starts, even when an account follows.
    EXPECT_EQ(harness.process(connectionfsm::AccountDataReceived { testing::account({ "A" }) }), 0);
    EXPECT_EQ(harness.database.databaseFsm().state(), databasefsm::State::Idle);
}

TEST(ConnectionFsm, AccountDataIsStoredAndTheDuplicateNameSelectsTheFirstEntry)
{
    kelo::testing::LogCapture capture;
    Harness harness(false);
    harness.reach(Start::awaitingAccountData);
    kelo::backend::AccountData data = testing::account({ "A", "B", "A" }, { "A" }, { "B" });
    data.databases[2].uuid = QStringLiteral("uuid-A2");
    data.permissions = 1;
    harness.process(connectionfsm::AccountDataReceived { data });
    harness.log.take();
    harness.process(connectionfsm::DatabaseNameEntered { QStringLiteral("A") });

    const AuxData& aux = harness.database.auxData();
    EXPECT_TRUE(aux.accountDataReceived);
    ASSERT_TRUE(aux.credentials.has_value());
    EXPECT_EQ(aux.credentials->size(), 1U);
    ASSERT_TRUE(aux.selectedDatabase.has_value());
    EXPECT_EQ(aux.selectedDatabase->uuid, QStringLiteral("uuid-A"));
    EXPECT_EQ(capture.messages(spdlog::level::warn),
        std::vector<std::string> { "Database name ambiguous: A; using UUID uuid-A" });
    // Read-only database, account flags 1: read only.
    EXPECT_EQ(harness.log.take().first(), QStringLiteral("permissionsChanged(1)"));
}

TEST(ConnectionFsm, WriteNeedsTheAccountsRightAndAWritableDatabase)
{
    struct PermissionCase {
        std::optional<std::uint8_t> flags;
        bool readOnly;
        std::uint32_t expected;
    };
    // An account without flags restricts nothing; an account with flags
    // grants write only when its own write flag is set.
    const std::vector<PermissionCase> cases = {
        { std::nullopt, false, 2 },
        { std::nullopt, true, 0 },
        { 1, true, 1 },
        { 1, false, 1 },
        { 3, false, 3 },
        { 3, true, 1 },
        { 2, false, 2 },
        { 0, false, 0 },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PermissionCase& c = cases[i];
        SCOPED_TRACE(i);
        AuxData aux;
        aux.permissions = c.flags;
        aux.selectedDatabase = DatabaseEntry { QStringLiteral("u"), QStringLiteral("n"), c.readOnly };
        EXPECT_EQ(permissionValue(aux), c.expected);
    }
}

TEST(ConnectionFsm, RepliesReachTheDatabaseMachineOnlyOnline)
{
    QNetworkRequest request(QUrl(QStringLiteral("https://example.invalid/db/release/")));
    testing::CannedReply failed(request);
    failed.setOutcome({}, QNetworkReply::ConnectionRefusedError, true);
    testing::CannedReply answered(request);
    answered.setOutcome(R"({"setReply": {}})", QNetworkReply::NoError, true);

    Harness waiting(false);
    waiting.reach(Start::awaitingSelection);
    EXPECT_EQ(waiting.process(connectionfsm::NetworkReply { &answered }), 0);

    Harness online(false);
    online.reach(Start::online);
    EXPECT_EQ(online.process(connectionfsm::NetworkReply { &failed }), 9);
    EXPECT_EQ(online.process(connectionfsm::NetworkReply { &answered }), 10);
    // The database machine loads the cache and expects no reply: both are dropped there.
    EXPECT_EQ(online.database.databaseFsm().state(), databasefsm::State::LoadingCache);
    EXPECT_TRUE(online.log.take().isEmpty());
}

} // namespace
} // namespace kelo::backend
