/*
 * Connects the front end, the storage client and the service's HTTP requests with two state
 * machines. Slots turn user answers, client signals and network replies into events; the
 * connection machine handles login and errors and, once online, passes network replies back here
 * to be parsed for the database machine. The machines act by emitting this object's signals and
 * calling its methods, and all of them share one AuxData. Calls to the storage client are queued,
 * so its answers arrive in later turns of the event loop. Uploads are matched to their answers by
 * order alone.
 */
#include "storageerror.h"
#include "storagereply.h"
#include "storagesettings.h"
#include "tablekeyselection.h"

#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/storage/auxdata.h>
#include <kelo/storage/connectionfsm.h>
#include <kelo/storage/database.h>
#include <kelo/storage/databasefsm.h>
#include <kelo/storage/localstorageclient.h>
#include <kelo/storage/remotestorageclient.h>
#include <kelo/storage/sslconfiguration.h>
#include <kelo/storage/tablecache.h>
#include <kelo/storage/tablestate.h>
#include <nkqtbase/dispatchresult.h>

#include <QAuthenticator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>

#include <spdlog/spdlog.h>

#include <array>
#include <tuple>

namespace kelo::backend {

namespace {

// Longest wait for a reply of the service before it counts as failed.
constexpr int transferTimeoutMs = 30000;

// Gives "4.7.1" for 4, 7, 1. This text goes into the cache snapshots, where the read and the write
// must use the same form for a cache to match.
QString versionText(const kelo::ProgramVersion& version)
{
    return QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch);
}

// An empty host setting selects the local store, any other the remote service. The client is
// returned without a parent; the constructor that receives it takes ownership.
nkqtbase::StorageClient* storageClientFromSettings(const QString& applicationName, const kelo::ProgramVersion& version)
{
    const TableStorageSettings settings = readTableStorageSettings();
    if (settings.host.isEmpty()) {
        return new LocalStorageClient(LocalStorageClient::defaultDirectory());
    }
    const QString userAgent
        = QStringLiteral("%1/%2.%3.%4").arg(applicationName).arg(version.major).arg(version.minor).arg(version.patch);
    return new RemoteStorageClient(settings.host, userAgent, version);
}

} // namespace

// Members are constructed in the order of their declaration and destroyed in reverse. Both
// machines are given auxData, and the connection machine also the database machine, so what is
// used must be declared before its user.
struct Database::StateMachines {
    explicit StateMachines(Database& database)
        : databaseFsm(database, auxData)
        , connectionFsm(database, auxData, databaseFsm)
    {
    }

    AuxData auxData;
    DatabaseFsmImpl databaseFsm;
    ConnectionFsmImpl connectionFsm;
};

// applicationName is copied here, not moved: the order in which arguments are evaluated is
// unspecified, and a move could empty the string before storageClientFromSettings reads it.
Database::Database(bool useThreads, QString applicationName, kelo::ProgramVersion programVersion, QObject* parent)
    : Database(
        useThreads, applicationName, programVersion, storageClientFromSettings(applicationName, programVersion), parent)
{
}

// storageClient must not be null, as it is used at once.
Database::Database(bool useThreads, QString applicationName, kelo::ProgramVersion programVersion,
    nkqtbase::StorageClient* storageClient, QObject* parent)
    : QObject(parent)
    , m_useThreads(useThreads)
    , m_applicationName(std::move(applicationName))
    , m_programVersion(programVersion)
    , m_networkAccessManager(nullptr)
    , m_storageClient(storageClient)
{
    // The Database owns the client from here on and deletes it as its child.
    m_storageClient->setParent(this);
    // Registered now although the manager that sends it is made on first use:
    // every queued argument of this object is known once it exists.
    qRegisterMetaType<QList<QSslError>>();
    // Applies to the whole application, not just to the requests made here.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Made before the connections, because the slots connected below reach into the machines.
    m_stateMachines = std::make_unique<StateMachines>(*this);

    using nkqtbase::StorageClient;
    // Queued in both directions: a client that answers at once still cannot call back into a
    // machine that is in the middle of a transition.
    connect(
        this, &Database::requestAccountData, m_storageClient, &StorageClient::requestAccountData, Qt::QueuedConnection);
    connect(this, &Database::getKvStoreState, m_storageClient, &StorageClient::onGetKvStoreState, Qt::QueuedConnection);
    connect(this, &Database::getKvStoreEntry, m_storageClient, &StorageClient::onGetKvStoreEntry, Qt::QueuedConnection);
    connect(this, &Database::putKvStoreEntry, m_storageClient, &StorageClient::onPutKvStoreEntry, Qt::QueuedConnection);
    connect(
        this, &Database::putKvStoreEntries, m_storageClient, &StorageClient::onPutKvStoreEntries, Qt::QueuedConnection);
    connect(m_storageClient, &StorageClient::error, this, &Database::onStorageClientError, Qt::QueuedConnection);
    connect(m_storageClient, &StorageClient::accountData, this, &Database::onAccountData, Qt::QueuedConnection);
    connect(m_storageClient, &StorageClient::kvStoreState, this, &Database::onKvStoreState, Qt::QueuedConnection);
    connect(m_storageClient, &StorageClient::kvStoreEntry, this, &Database::onKvStoreEntry, Qt::QueuedConnection);
    connect(m_storageClient, &StorageClient::kvStoreEntryPutSuccessful, this, &Database::onKvStoreEntryPutSuccessful,
        Qt::QueuedConnection);
    connect(m_storageClient, &StorageClient::kvStoreEntriesPutSuccessful, this,
        &Database::onKvStoreEntriesPutSuccessful, Qt::QueuedConnection);
    // Direct, within this object: what onSetTables needs to know of the
    // upload step that it cannot see otherwise.
    connect(
        this, &Database::putKvStoreEntries, this, [this] { ++m_uploadsSent; }, Qt::DirectConnection);
    connect(
        this, &Database::recoverableError, this, [this](const QString& message) { m_lastRecoverableError = message; },
        Qt::DirectConnection);
    // Direct: the authenticator lives only as long as the emission.
    connect(
        m_storageClient, &StorageClient::proxyAuthenticationRequired, this, &Database::onProxyAuthenticationRequired);
    // Queued to the same object, so that the Proceed event reaches the database machine from the
    // event loop, after the transition that emitted the signal has returned.
    connect(this, &Database::asyncProceedDbFsm, this, &Database::onAsyncProceedDbFsm, Qt::QueuedConnection);
}

// Defined here, where StateMachines is a complete type, because destroying the pointer to it needs
// the full definition.
Database::~Database() = default;

// Shared by the manager made on first use and by one set from outside, so both deliver their
// replies in the same way. The queued error list relies on the type registration in the
// constructor.
void Database::connectNetworkAccessManager()
{
    connect(
        m_networkAccessManager, &QNetworkAccessManager::sslErrors, this, &Database::onSslErrors, Qt::QueuedConnection);
    connect(m_networkAccessManager, &QNetworkAccessManager::finished, this, &Database::onNetworkFinished,
        Qt::QueuedConnection);
    // Direct: the authenticator lives only as long as the emission.
    connect(m_networkAccessManager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
        &Database::onProxyAuthenticationRequired);
}

// Returns a default-constructed configuration while none has been set, so callers get a valid
// reference in either case.
const QSslConfiguration& Database::sslConfiguration() const
{
    if (m_sslConfiguration == nullptr) {
        static const QSslConfiguration none;
        return none;
    }
    return *m_sslConfiguration;
}

QNetworkAccessManager* Database::networkAccessManager()
{
    // Made on first use: the local store sends no request of the service, so
    // it never pays for the network and TLS set-up.
    if (m_networkAccessManager == nullptr) {
        m_networkAccessManager = new QNetworkAccessManager(this);
        connectNetworkAccessManager();
    }
    return m_networkAccessManager;
}

// Takes ownership of the manager. It must be neither null nor the manager already held, since the
// old one is deleted before the new one is used. Deleting is harmless when none has been made yet.
void Database::setNetworkAccessManager(QNetworkAccessManager* manager)
{
    delete m_networkAccessManager;
    m_networkAccessManager = manager;
    m_networkAccessManager->setParent(this);
    connectNetworkAccessManager();
}

AuxData& Database::auxData()
{
    return m_stateMachines->auxData;
}

const AuxData& Database::auxData() const
{
    return m_stateMachines->auxData;
}

ConnectionFsmImpl& Database::connectionFsm()
{
    return m_stateMachines->connectionFsm;
}

DatabaseFsmImpl& Database::databaseFsm()
{
    return m_stateMachines->databaseFsm;
}

// Reads the settings and starts the login. createSslConfiguration may throw, and it runs before
// any member is changed, so a failure leaves the object as it was. A second call replaces the host
// and the TLS configuration but does not restart the login, because Start is only taken in the
// Idle state.
void Database::establishServerConnections(const kelo::DatabaseConfig& config)
{
    const TableStorageSettings settings = readTableStorageSettings();
    // The local store makes no request of the service, so it needs no pins,
    // and no TLS configuration is made for it: making one loads the TLS
    // library.
    std::unique_ptr<QSslConfiguration> sslConfiguration;
    if (!settings.host.isEmpty()) {
        sslConfiguration = std::make_unique<QSslConfiguration>(createSslConfiguration(settings.pinnedCertificates));
    }
    AuxData& aux = auxData();
    aux.loadSplashScreenLogo = config.loadSplashScreenLogo;
    aux.loadEulaVersion = config.loadEulaVersion;
    m_host = settings.host;
    m_basePath = QStringLiteral("/db/release");
    m_sslConfiguration = std::move(sslConfiguration);
    if (m_sslConfiguration != nullptr) {
        // Must come before Start, which may already lead to the client's first request.
        m_storageClient->setSslConfiguration(*m_sslConfiguration);
    }
    connectionFsm().process(connectionfsm::Start {});
}

void Database::setLocalDatabaseName(const QString& name)
{
    // The cast gives null for a remote client, and the name is then ignored.
    if (auto* local = qobject_cast<LocalStorageClient*>(m_storageClient)) {
        local->setDatabaseName(name);
    }
}

// Assembles the URL from its parts, then adds the program version to the query of every request. A
// host setting "name:8443" gives host "name" and port 8443; without a port, port() returns -1,
// which setPort takes as "none".
QNetworkRequest Database::buildStorageRequest(
    const QString& pathSuffix, int kind, const QList<QPair<QString, QString>>& extraQueryItems) const
{
    // The host setting may name a port; anything beyond the authority is dropped.
    const QUrl endpoint(QStringLiteral("https://") + m_host);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(endpoint.host());
    url.setPort(endpoint.port());
    const AuxData& aux = auxData();
    // Credentials are looked up by UUID, because several databases of an account may share a name.
    // When no entry matches, the URL carries no user name or password.
    if (aux.accountDataReceived && aux.credentials && aux.selectedDatabase) {
        for (const DatabaseCredentials& credentials : *aux.credentials) {
            if (credentials.uuid == aux.selectedDatabase->uuid) {
                // DecodedMode takes the text literally, so a "%" in a user name or password is not
                // read as the start of an escape.
                url.setUserName(credentials.userName, QUrl::DecodedMode);
                url.setPassword(credentials.password, QUrl::DecodedMode);
                break;
            }
        }
    }
    url.setPath(m_basePath + pathSuffix);
    QUrlQuery query;
    // Both parts are encoded before they are added, so that a value cannot break the query apart:
    // "a&b" becomes "a%26b" and "a+b" becomes "a%2Bb". The encoded text is pure ASCII, so
    // fromLatin1 loses nothing.
    const auto add = [&query](const QString& name, const QString& value) {
        query.addQueryItem(
            QString::fromLatin1(QUrl::toPercentEncoding(name)), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("major"), QString::number(m_programVersion.major));
    add(QStringLiteral("minor"), QString::number(m_programVersion.minor));
    add(QStringLiteral("patch"), QString::number(m_programVersion.patch));
    for (const auto& [name, value] : extraQueryItems) {
        add(name, value);
    }
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // The kind travels with the request and can be read back through the reply's request().
    request.setAttribute(QNetworkRequest::User, kind);
    request.setSslConfiguration(sslConfiguration());
    // A transfer that stalls for this long is aborted. Its reply then finishes with an error,
    // which forwardStorageReply turns into an Error event, so the machine is not left waiting.
    request.setTransferTimeout(transferTimeoutMs);
    return request;
}

// The returned reply is not kept: it comes back through the manager's finished signal to
// onNetworkFinished, which also releases it.
void Database::sendRequest(const QString& pathSuffix, int kind, const QList<QPair<QString, QString>>& extraQueryItems)
{
    networkAccessManager()->get(buildStorageRequest(pathSuffix, kind, extraQueryItems));
}

void Database::requestRootInformation()
{
    sendRequest(QStringLiteral("/"), rootInformationRequest, {});
}

// The config parameter tells the service which table types and versions this program knows.
void Database::requestKeyValueEntries()
{
    sendRequest(QStringLiteral("/key_value_storage_v0"), tableDataRequest,
        { { QStringLiteral("config"), QString::fromUtf8(tableTypeRegistry()) } });
}

void Database::requestVersionedUserTable()
{
    sendRequest(QStringLiteral("/versioned_user_table"), tableDataRequest,
        { { QStringLiteral("table_version"), QStringLiteral("3") } });
}

// Lists the types in the order of their numbers as compact JSON. The version sent is one above
// tableVersion: a type whose tableVersion is 4 is listed with 5.
QByteArray Database::tableTypeRegistry()
{
    QJsonArray registry;
    for (std::size_t type = 0; type < tableTypeCount; ++type) {
        const auto tableType = static_cast<rowapi::Type>(type);
        const std::string_view name = rowapi::typeName(tableType);
        QJsonObject entry;
        entry.insert(QStringLiteral("key"), QString::fromLatin1(name.data(), static_cast<int>(name.size())));
        entry.insert(QStringLiteral("version"), static_cast<int>(rowapi::tableVersion(tableType)) + 1);
        registry.append(entry);
    }
    return QJsonDocument(registry).toJson(QJsonDocument::Compact);
}

// A failed reply becomes an Error event without its body being read; a successful one is parsed
// into events.
void Database::forwardStorageReply(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        forwardStorageEvent(databasefsm::Error {});
        return;
    }
    parseStorageReply(reply);
}

void Database::parseStorageReply(QNetworkReply* reply)
{
    forwardStorageEvents(parseStorageReplyBody(reply->readAll()));
}

// One reply body can yield several events, and the database machine is offered each of them. If it
// takes none, or the list is empty, while it still awaits a reply, it gets an Error event, as it
// would otherwise wait for something that has already come.
void Database::forwardStorageEvents(const nkstd::vector<databasefsm::Event>& events)
{
    bool taken = false;
    for (const databasefsm::Event& event : events) {
        // process() must stand on the left of the "||": with "taken" first, the events after the
        // first one taken would be skipped.
        taken = databaseFsm().process(event) != 0 || taken;
    }
    if (!taken && databaseFsm().awaitsReply()) {
        databaseFsm().process(databasefsm::Error {});
    }
}

void Database::forwardStorageEvent(const databasefsm::Event& event)
{
    forwardStorageEvents({ event });
}

// The first database with the name wins. With the names A, B, A, the choice "A" selects the first
// entry, and the second match only causes the warning and ends the search. An unknown name leaves
// the selection unchanged.
void Database::resolveDatabaseName(const QString& name)
{
    AuxData& aux = auxData();
    const DatabaseEntry* selected = nullptr;
    for (const DatabaseEntry& entry : aux.databases) {
        if (entry.name != name) {
            continue;
        }
        if (selected == nullptr) {
            selected = &entry;
        } else {
            spdlog::warn(
                "Database name ambiguous: {}; using UUID {}", name.toStdString(), selected->uuid.toStdString());
            break;
        }
    }
    if (selected != nullptr) {
        aux.selectedDatabase = *selected;
    }
}

// Ends a load by telling the receiver whether the database is read-only and which table types are
// not stored in the program's current version. It relies on tableStates being final, since it
// treats an absent type with a stored key as unreadable.
void Database::reportSyncComplete()
{
    const AuxData& aux = auxData();
    const bool isReadOnly = aux.selectedDatabase && aux.selectedDatabase->readOnly;
    nkstd::vector<rowapi::Type> tablesToMigrate;
    // A stored table that could not be read (a damaged blob, or a version newer
    // than this program) leaves its type without a table; what takes its place
    // is no longer the user's data, so say which table it was.
    if (aux.keyValueState) {
        // A type can have several stored keys; the flag limits the log to one line for each type.
        std::array<bool, tableTypeCount> reported {};
        for (const auto& entry : aux.keyValueState->entries) {
            const auto parsed = rowapi::parseTableKey(entry.key);
            if (!parsed) {
                continue;
            }
            const auto type = static_cast<std::size_t>(parsed->type);
            if (aux.tableStates[type].isAbsent() && !reported[type]) {
                reported[type] = true;
                spdlog::error("Database (DatabaseFsm):  stored table {} cannot be read and is not used",
                    rowapi::typeName(parsed->type));
            }
        }
    }
    const bool allAbsent = std::all_of(
        aux.tableStates.begin(), aux.tableStates.end(), [](const TableState& state) { return state.isAbsent(); });
    // With no table at hand there is nothing to migrate, so the list stays empty. The loop below
    // would instead name each type that has no readable key.
    if (allAbsent) {
        emit syncComplete(tablesToMigrate, isReadOnly);
        return;
    }
    // Holds the highest readable key of each type, compared by major first and then by version:
    // (1, 1) beats (0, 3). Keys that do not parse or that this program cannot read do not count.
    std::array<std::optional<rowapi::ParsedTableKey>, tableTypeCount> newest {};
    if (aux.keyValueState) {
        for (const auto& entry : aux.keyValueState->entries) {
            const auto parsed = rowapi::parseTableKey(entry.key);
            if (!parsed || !isReadableTableKey(entry.key)) {
                continue;
            }
            auto& best = newest[static_cast<std::size_t>(parsed->type)];
            if (!best || std::tie(parsed->major, parsed->version) > std::tie(best->major, best->version)) {
                best = parsed;
            }
        }
    }
    for (std::size_t type = 0; type < tableTypeCount; ++type) {
        const auto tableType = static_cast<rowapi::Type>(type);
        const auto& best = newest[type];
        // A type is listed when it has no readable key or when its newest one is older than the
        // program's version: stored version 4 against tableVersion 5 is listed, 5 against 5 is
        // not.
        if (!best || static_cast<std::uint32_t>(best->version) < rowapi::tableVersion(tableType)) {
            tablesToMigrate.push_back(tableType);
        }
    }
    emit syncComplete(tablesToMigrate, isReadOnly);
}

// The table list leaves out absent types, while the state map is indexed by type number. With
// tables for types 0 and 2 the list has two elements, and entry 1 of the map keeps its default. A
// position in the list is therefore no type number.
void Database::emitInitialTables()
{
    const AuxData& aux = auxData();
    rowapi::AnyTables tables;
    DbStateMap stateMap;
    for (std::size_t type = 0; type < tableTypeCount; ++type) {
        const TableState& state = aux.tableState(type);
        DbStateMap::Entry& entry = stateMap.entries[type];
        if (const auto* current = std::get_if<TableState::Current>(&state.state)) {
            entry = { current->format, current->version, DbStateMap::Kind::current };
        } else if (std::holds_alternative<TableState::Fetched>(state.state)) {
            entry.kind = DbStateMap::Kind::fetched;
        }
        if (const rowapi::AnyTable* table = state.table()) {
            tables.push_back(*table);
        }
    }
    emit initialTables(tables, stateMap);
}

// The task works on a copy of the state, login and database name, so it touches no member while it
// runs. The table list of the snapshot stays empty, as only a write uses it. The outcome arrives
// in onCacheReadTaskResult.
void Database::asyncReadTableCache(const nkqtbase::StorageClient::KvStoreState& state)
{
    const AuxData& aux = auxData();
    TableCacheSnapshot snapshot { state, aux.login, aux.selectedDatabase ? aux.selectedDatabase->name : QString(),
        versionText(m_programVersion), {} };
    nkqtbase::dispatchResult<rowapi::AnyTables>(
        m_useThreads, [snapshot = std::move(snapshot)] { return readTableCache(snapshot); }, this,
        &Database::onCacheReadTaskResult);
}

// Caches both current and fetched tables. Without a known key-value state the snapshot has an
// empty one, and encodeTableCache then finds no listed key for any table.
void Database::asyncWriteTableCache()
{
    const AuxData& aux = auxData();
    TableCacheSnapshot snapshot { aux.keyValueState.value_or(nkqtbase::StorageClient::KvStoreState {}), aux.login,
        aux.selectedDatabase ? aux.selectedDatabase->name : QString(), versionText(m_programVersion), {} };
    for (const TableState& state : aux.tableStates) {
        if (const rowapi::AnyTable* table = state.table()) {
            snapshot.tables.push_back(*table);
        }
    }
    // Without threads the write has finished when this method returns.
    if (!m_useThreads) {
        writeTableCache(snapshot);
        return;
    }
    // Only the end of the program waits for the write: the next read checks
    // what it finds.
    startTableCacheWrite(std::move(snapshot));
}

// The front end may send either kind of answer at any time. The connection machine drops one that
// does not fit its state, such as a database name while it still awaits the login.
void Database::onLoginChanged(const kelo::LoginDataReply& reply)
{
    if (const auto* login = std::get_if<LoginDataReply::Login>(&reply.reply)) {
        connectionFsm().process(connectionfsm::LoginEntered { login->login });
    } else if (const auto* name = std::get_if<LoginDataReply::DatabaseName>(&reply.reply)) {
        connectionFsm().process(connectionfsm::DatabaseNameEntered { name->databaseName });
    }
}

void Database::onEulaAccepted()
{
    databaseFsm().process(databasefsm::EulaAccepted {});
}

// Has three outcomes: the machine drops the event, it takes the event but sends nothing, or it
// sends an upload. The first two report tablesNotStored at once; in the third the tables wait for
// the client's answer. The method relies on the machine emitting putKvStoreEntries before
// process() returns.
void Database::onSetTables(const kelo::rowapi::AnyTables& anyTables)
{
    const int sentBefore = m_uploadsSent;
    // Cleared so that a message from an earlier call cannot be given as the reason for this one.
    m_lastRecoverableError.clear();
    if (databaseFsm().process(databasefsm::SetTables { anyTables }) == 0) {
        // Dropping the tables silently would let the script believe they are stored.
        const QString message = QStringLiteral("Database is not ready.  Tables are not synchronized with DB server.");
        spdlog::error("Database (DatabaseFsm):  {}", message.toStdString());
        emit recoverableError(message);
        emit tablesNotStored(anyTables, message);
        return;
    }
    // The counter rises in a direct connection during process(). If it was 4 before and is still
    // 4, no upload was sent; at 5, one was.
    if (m_uploadsSent == sentBefore) {
        // The machine took the tables and refused them (a read-only database).
        emit tablesNotStored(anyTables,
            m_lastRecoverableError.isEmpty() ? QStringLiteral("Tables are not synchronized with DB server.")
                                             : m_lastRecoverableError);
        return;
    }
    // Appending after the upload was emitted is early enough, because the client's answer is
    // queued and cannot be handled before this slot returns. Answers take the front of the queue,
    // so they must arrive in the order of the uploads.
    m_pendingUploads.push_back(anyTables);
}

void Database::onEulaVersionRequested()
{
    databaseFsm().process(databasefsm::EulaVersionRequested {});
}

void Database::onSslErrors(QNetworkReply* /*reply*/, const QList<QSslError>& errors)
{
    // Only logged: the errors are not ignored, so the reply ends in an error
    // that its finished signal carries to the machines.
    for (const QSslError& error : errors) {
        spdlog::error("Database (ConnectionFsm):  TLS error: {}", error.errorString().toStdString());
    }
}

void Database::onNetworkFinished(QNetworkReply* reply)
{
    // Scheduled before the early returns, so that each path releases the reply. The object stays
    // valid for the processing below, as it is deleted only when control is back in the event
    // loop.
    reply->deleteLater();
    if (!reply->isFinished()) {
        return;
    }
    // The network layer's connection warm-ups belong to no request.
    if (reply->url().scheme().startsWith(QLatin1String("preconnect-"))) {
        return;
    }
    // The connection machine has rows for network replies only in the Online state; in any other
    // state the reply is dropped.
    connectionFsm().process(connectionfsm::NetworkReply { reply });
}

// Leaves the authenticator unfilled, so no proxy credentials are supplied. The event stops the
// connection only while account data is awaited; in other states the machine drops it.
void Database::onProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* /*authenticator*/)
{
    spdlog::error("Proxy authentication required for: {}", proxy.hostName().toStdString());
    connectionFsm().process(connectionfsm::ProxyAuthenticationRequired { proxy.hostName() });
}

void Database::onCacheReadResult(const kelo::rowapi::AnyTables& anyTables)
{
    databaseFsm().process(databasefsm::CacheReadResult { anyTables });
}

void Database::onCacheReadTaskResult(nkqtbase::TaskResult<kelo::rowapi::AnyTables> result)
{
    // A failed read is an empty cache: every table is fetched.
    onCacheReadResult(result.hasValue() ? std::move(result).value() : rowapi::AnyTables {});
}

void Database::onAsyncProceedDbFsm()
{
    databaseFsm().process(databasefsm::Proceed {});
}

void Database::onKvStoreState(
    const nkqtbase::StorageClient::KvStoreArgs& /*args*/, const nkqtbase::StorageClient::KvStoreState& state)
{
    databaseFsm().process(databasefsm::KvStoreState { state });
}

void Database::onKvStoreEntry(const nkqtbase::StorageClient::KvStoreEntryArgs& args, const QByteArray& value)
{
    databaseFsm().process(databasefsm::KvStoreEntry { args, value });
}

void Database::onKvStoreEntryPutSuccessful(const nkqtbase::StorageClient::KvStoreEntryArgs& args)
{
    databaseFsm().process(databasefsm::KvStoreEntryPutSuccessful { args });
}

// Completes the oldest waiting upload. A success signal without a waiting upload is ignored.
void Database::onKvStoreEntriesPutSuccessful(const nkqtbase::StorageClient::KvStoreArgs& /*args*/)
{
    if (m_pendingUploads.empty()) {
        return;
    }
    // Taken off the queue before any signal is emitted, so a receiver that sets tables again from
    // within tablesStored finds the queue in order.
    const rowapi::AnyTables tables = std::move(m_pendingUploads.front());
    m_pendingUploads.pop_front();
    // The store now holds each table under the key of its type's current
    // version, which is what a later delivery reports.
    for (const rowapi::AnyTable& table : tables) {
        // The index of the variant's alternative serves as the type number, so the alternatives of
        // AnyTable must keep the order of rowapi::Type.
        const auto type = static_cast<rowapi::Type>(table.index());
        auxData().tableState(table.index()).state
            = TableState::Current { table, 0, static_cast<std::int32_t>(rowapi::tableVersion(type)) };
    }
    emit tablesStored(tables);
}

// A failed upload is reported to the front end with its tables, and the connection machine then
// gets the error as well. Errors of single entries or of the login leave the upload queue alone.
void Database::onStorageClientError(
    const nkqtbase::StorageClient::RequestArgs& args, nkqtbase::StorageClient::Error error, const QString& msg)
{
    // A store-wide request that fails while uploads wait is the oldest
    // upload: the tables are only ever sent once the store's state is known.
    if (std::holds_alternative<nkqtbase::StorageClient::KvStoreArgs>(args.request) && !m_pendingUploads.empty()) {
        const rowapi::AnyTables tables = std::move(m_pendingUploads.front());
        m_pendingUploads.pop_front();
        const QString kindText = storageErrorMessage(error);
        // A kind text "K" and a message "M" give "K: M" followed by the closing sentence. Without
        // a kind text the message stands alone, with no leading colon.
        const QString reason = (kindText.isEmpty() ? msg : kindText + QStringLiteral(": ") + msg)
            + QStringLiteral("  Tables are not synchronized with DB server.");
        spdlog::error("Database (DatabaseFsm):  {}", reason.toStdString());
        emit tablesNotStored(tables, reason);
    }
    connectionFsm().process(connectionfsm::StorageError { args, error, msg });
}

// The connection machine takes account data only while it awaits it, so a second or late answer
// changes nothing.
void Database::onAccountData(const kelo::backend::AccountData& accountData)
{
    connectionFsm().process(connectionfsm::AccountDataReceived { accountData });
}

} // namespace kelo::backend
