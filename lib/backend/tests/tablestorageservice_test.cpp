// The remote table storage service, played by a local HTTPS stand-in with a
// certificate made at test time: pinned TLS, Basic authentication, the
// Database's own requests and their fallbacks, and the remote storage client.
#include "backendtesting.h"
#include "httpsstandin.h"

#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/storage/connectionfsm.h>
#include <kelo/storage/databasefsm.h>
#include <kelo/storage/remotestorageclient.h>
#include <kelo/storage/sslconfiguration.h>
#include <kelo/testing/logcapture.h>
#include <nkcore/nkexception.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace kelo::backend {
namespace {

using rowapi::Type;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::HttpsStandIn;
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

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// What the service answers to the Database's own requests.
HttpResponse serviceAnswer(const HttpRequest& request)
{
    // The value is the blob of a setting table with two rows in base64, since raw bytes cannot
    // stand in a JSON text.
    if (request.path == QLatin1String("/db/release/key_value_storage_v0")) {
        return { 200,
            R"({"getReply": {"type": "keyValueStorageEntries", "dbRevNumber": 1, "data": [{"key": "setting", "value": ")"
                + anyTableToBlob(settingTable(2)).toBase64() + R"(", "maxVersion": 0}]}})" };
    }
    if (request.path == QLatin1String("/db/release/versioned_user_table")) {
        // The setting table has five rows here but two in the bulk entries, so the row count in
        // the result tells which answer it came from. The sheet table exists in this answer alone.
        const QByteArray blob = userTablesToBlob(
            { settingTable(5), rowapi::AnyTable(std::in_place_index<sheetType>, rowapi::Rows<Type::sheet>(1)) });
        return { 200,
            R"({"getReply": {"type": "versionedUserTable", "dbRevNumber": 1, "data": ")" + blob.toBase64() + "\"}}" };
    }
    // Paths are compared whole, so this matches the bare root and not the longer paths under it.
    // Whatever matches none of the three gets a 404.
    if (request.path == QLatin1String("/db/release/")) {
        return { 200, R"({"rootInformation": {"running": true, "minVersionMajor": 1, "minVersionMinor": 0,
            "minVersionPatch": 0, "latestVersionMajor": 1, "latestVersionMinor": 16, "latestVersionPatch": 3,
            "eulaVersion": 4, "dbRevNumber": 9}})" };
    }
    return { 404, {} };
}

struct TableStorageService : ::testing::Test {
    TableStorageService()
    {
        testing::registerTypesOnce();
        EXPECT_TRUE(directory.isValid());
        if (auto made = testing::makeCertificate(directory.path(), QStringLiteral("pinned"))) {
            pinned = *made;
        }
        if (auto made = testing::makeCertificate(directory.path(), QStringLiteral("foreign"))) {
            foreign = *made;
        }
        EXPECT_FALSE(pinned.certificate.isNull()) << "the openssl command made no certificate";
    }

    void configure(const QString& host, const QByteArray& pins)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
            QCoreApplication::applicationName());
        settings.setValue(QStringLiteral("TableStorage/host"), host);
        settings.setValue(QStringLiteral("TableStorage/pinned_certificates"), pins);
    }

    testing::IsolatedEnvironment environment;
    QTemporaryDir directory;
    testing::TestCertificate pinned;
    testing::TestCertificate foreign;
};

TEST_F(TableStorageService, ThePinnedAuthoritiesAreTheOnlyOnes)
{
    const QSslConfiguration configuration = createSslConfiguration(pinned.pem + foreign.pem);
    // Exact equality also rules out the system's own authorities: a list with one more certificate
    // would fail.
    EXPECT_EQ(configuration.caCertificates(), (QList<QSslCertificate> { pinned.certificate, foreign.certificate }));
    EXPECT_EQ(configuration.allowedNextProtocols(), (QList<QByteArray> { "spdy/3", "http/1.1" }));
    // Both an empty text and a well-formed PEM frame around unusable content must throw. An empty
    // configuration would otherwise leave the connection without its pinned authorities.
    for (const QByteArray& broken :
        { QByteArray(), QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n") }) {
        try {
            createSslConfiguration(broken);
            ADD_FAILURE() << "no exception";
        } catch (const NKexception& e) {
            EXPECT_EQ(e.what(), "Cannot create certificate.  Please check your SSL installation.");
        }
    }
}

// Online with credentials for "main": the cache is empty, so the machine asks
// the service for the bulk entries and the versioned user table.
struct BulkRun {
    explicit BulkRun(const QString& password = QStringLiteral("secret-main"))
        : database(false, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 }, new testing::FakeStorageClient)
        , log(database)
    {
        database.establishServerConnections({});
        kelo::backend::AccountData account = testing::account({ "main" }, {}, { "main" });
        account.credentials->front().password = password;
        database.connectionFsm().process(connectionfsm::AccountDataReceived { account });
        database.connectionFsm().process(connectionfsm::DatabaseNameEntered { QStringLiteral("main") });
        database.onKvStoreState({}, {});
    }

    // Ready is also reached when the service cannot be used, so a true result does not prove that
    // tables were fetched. The tests read that from the signal log.
    bool ready()
    {
        return testing::waitUntil([this] { return database.databaseFsm().state() == databasefsm::State::Ready; });
    }

    // The log is constructed from the database and must therefore be declared after it, as members
    // are initialised in the order of declaration.
    Database database;
    testing::SignalLog log;
};

TEST_F(TableStorageService, TheBulkPathFetchesTablesFromThePinnedServiceWithBasicAuthentication)
{
    HttpsStandIn service(pinned, serviceAnswer);
    ASSERT_TRUE(service.start());
    service.requireBasicAuthentication(QStringLiteral("user-main"), QStringLiteral("secret-main"));
    configure(service.hostAndPort(), pinned.pem);

    BulkRun run;
    ASSERT_TRUE(run.ready());
    const QStringList lines = run.log.take();
    // Type 21 is the sheet table with its one row from the versioned user table. Type 27 is the
    // setting table with the two rows of the bulk entries, which win over the five rows of the
    // other answer.
    EXPECT_TRUE(lines.contains(QStringLiteral("initialTables(21:fx1,27:fx2)"))) << lines.join(' ').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("working(true)")).size(), 1);
    // A fatal check, because the lines below index into the list. It also fixes the number of
    // requests: one for the entries and one for the versioned table.
    ASSERT_EQ(service.requests.size(), 2);
    const HttpRequest& entries = service.requests[0];
    EXPECT_EQ(entries.path, QStringLiteral("/db/release/key_value_storage_v0"));
    const auto items = entries.query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 4);
    // Joining the four names checks their order and spelling in one comparison: major, minor,
    // patch, config.
    EXPECT_EQ(
        items[0].first + items[1].first + items[2].first + items[3].first, QStringLiteral("majorminorpatchconfig"));
    EXPECT_EQ(items[3].second.toUtf8(), Database::tableTypeRegistry());
    EXPECT_EQ(service.requests[1].query.queryItemValue(QStringLiteral("table_version")), QStringLiteral("3"));

    // The EULA version comes from the root information and is not stored.
    run.database.onEulaVersionRequested();
    // The earlier take() emptied the log, so the first line to appear belongs to this request.
    ASSERT_TRUE(testing::waitUntil([&] { return !run.log.lines.isEmpty(); }));
    EXPECT_EQ(run.log.take(), QStringList { "eulaVersionInfo(4)" });
    EXPECT_EQ(service.requests.last().path, QStringLiteral("/db/release/"));
}

TEST_F(TableStorageService, AnotherAuthorityFailsTheHandshakeAndTheMachineFallsBack)
{
    kelo::testing::LogCapture capture;
    HttpsStandIn service(foreign, serviceAnswer);
    ASSERT_TRUE(service.start());
    configure(service.hostAndPort(), pinned.pem);

    BulkRun run;
    ASSERT_TRUE(run.ready());
    EXPECT_EQ(run.log.take().filter(QStringLiteral("initialTables")), QStringList { "initialTables()" });
    // The handshake fails before any HTTP is sent, so the service must not have seen a single
    // request.
    EXPECT_TRUE(service.requests.isEmpty());
    bool tlsLogged = false;
    for (const auto& line : capture.messages(spdlog::level::err)) {
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a test for a prefix.
        tlsLogged = tlsLogged || line.rfind("Database (ConnectionFsm):  TLS error: ", 0) == 0;
    }
    EXPECT_TRUE(tlsLogged);
}

TEST_F(TableStorageService, WrongCredentialsAreANetworkErrorAndTheMachineFallsBack)
{
    HttpsStandIn service(pinned, serviceAnswer);
    ASSERT_TRUE(service.start());
    service.requireBasicAuthentication(QStringLiteral("user-main"), QStringLiteral("secret-main"));
    configure(service.hostAndPort(), pinned.pem);

    BulkRun run(QStringLiteral("wrong"));
    ASSERT_TRUE(run.ready());
    EXPECT_EQ(run.log.take().filter(QStringLiteral("initialTables")), QStringList { "initialTables()" });
    EXPECT_TRUE(service.requests.isEmpty());
    EXPECT_GE(service.unauthorised, 2);
}

TEST_F(TableStorageService, TheRemoteClientLogsInAndLoadsEntriesThroughTheStandIn)
{
    // The identifier becomes part of the request paths, so it is made without the braces that
    // QUuid adds by default.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray settingBlob = anyTableToBlob(settingTable(3));
    QByteArray userAgent;
    // The handler holds its variables by reference, so uuid, settingBlob and userAgent are
    // declared before the service and outlive it.
    HttpsStandIn service(pinned, [&](const HttpRequest& request) -> HttpResponse {
        userAgent = request.headers.value("user-agent");
        const QString storage = QStringLiteral("/db/release/storage/");
        if (request.path == storage + QStringLiteral("account")) {
            return { 200,
                json(QJsonObject {
                    { "databases",
                        QJsonArray { QJsonObject { { "uuid", uuid }, { "name", "main" }, { "readOnly", false } } } },
                    { "permissions", 3 } }) };
        }
        if (request.path == storage + QStringLiteral("stores/") + uuid) {
            return { 200,
                json(QJsonObject {
                    { "entries", QJsonArray { QJsonObject { { "key", "table_setting_0_0" }, { "stamp", "1" } } } } }) };
        }
        if (request.method == "POST" && request.path == storage + QStringLiteral("stores/%1/entries").arg(uuid)) {
            return { 200, "{}" };
        }
        if (request.path == storage + QStringLiteral("stores/%1/entries/table_setting_0_0").arg(uuid)) {
            return { 200, settingBlob };
        }
        // This answer is used on purpose further down, where an entry that the store does not have
        // is requested.
        return { 404, {} };
    });
    ASSERT_TRUE(service.start());
    configure(service.hostAndPort(), pinned.pem);

    // No storage client is passed this time, so the Database makes its own; the next line checks
    // that it is the remote one.
    Database database(false, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 });
    ASSERT_NE(qobject_cast<RemoteStorageClient*>(database.storageClient()), nullptr);
    testing::SignalLog log(database);
    QObject::connect(&database, &Database::loginRequired, &database, [&](const kelo::LoginDataRequest& request) {
        const bool login = std::holds_alternative<kelo::LoginDataRequest::Login>(request.request);
        // The reply is queued, so it reaches the Database after the signal has returned and not in
        // the middle of its emission. By then the request may be gone, which is why the lambda
        // copies the flag out of it.
        QMetaObject::invokeMethod(
            &database,
            [&database, login] {
                database.onLoginChanged(login ? kelo::LoginDataReply::login(QStringLiteral("u"))
                                              : kelo::LoginDataReply::databaseName(QStringLiteral("main")));
            },
            Qt::QueuedConnection);
    });
    database.establishServerConnections({});
    ASSERT_TRUE(testing::waitUntil([&] { return database.databaseFsm().state() == databasefsm::State::Ready; }));
    const QStringList lines = log.take();
    EXPECT_EQ(lines.first(), QStringLiteral("loginRequired(login:)"));
    // The three rows are those of settingBlob, fetched as a single entry after the store's listing
    // had named its key.
    EXPECT_TRUE(lines.contains(QStringLiteral("initialTables(27:c0.0x3)"))) << lines.join(' ').toStdString();
    EXPECT_EQ(userAgent, QByteArray("kelocli/1.16.3"));

    // A missing entry is "content not found"; a bulk write is one POST of base64 values.
    const auto errors = testing::spyOn(database.storageClient(), &nkqtbase::StorageClient::error);
    const auto stored = testing::spyOn(database.storageClient(), &nkqtbase::StorageClient::kvStoreEntriesPutSuccessful);
    auto* client = database.storageClient();
    client->onGetKvStoreEntry({ { QStringLiteral("u"), uuid }, QStringLiteral("splash_screen_logo") });
    ASSERT_TRUE(testing::waitUntil([&] { return errors->size() == 1; }));
    EXPECT_EQ(errors->at<1>(0), nkqtbase::StorageClient::Error::contentNotFound);
    client->onPutKvStoreEntries(
        { QStringLiteral("u"), uuid }, { { QStringLiteral("table_setting_0_0"), settingBlob } });
    // One error is already recorded, so a second one means that the write failed. Waiting for
    // either outcome ends the test at once in that case instead of at the time limit.
    ASSERT_TRUE(testing::waitUntil([&] { return errors->size() == 2 || stored->size() == 1; }));
    EXPECT_EQ(stored->size(), 1U);
    const HttpRequest& post = service.requests.last();
    EXPECT_EQ(post.method, QByteArray("POST"));
    const QJsonArray written = QJsonDocument::fromJson(post.body).object().value(QLatin1String("entries")).toArray();
    ASSERT_EQ(written.size(), 1);
    // The value must decode to exactly the bytes passed in, so nothing on the way may change the
    // blob.
    EXPECT_EQ(
        QByteArray::fromBase64(written[0].toObject().value(QLatin1String("value")).toString().toLatin1()), settingBlob);
}

} // namespace
} // namespace kelo::backend
