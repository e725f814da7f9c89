#include <kelo/storage/localstorageclient.h>

#include <QCryptographicHash>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>

#include <spdlog/spdlog.h>

#include <atomic>

namespace kelo::backend {

namespace {

// Fixed namespace of the name-derived database ids.
const QUuid uuidNamespace = QUuid(QStringLiteral("{6f1c2b1e-8d1e-4a51-9c64-2f5bb0b8e0a7}"));

QString stampOf(const QByteArray& value)
{
    return QString::fromLatin1(QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex());
}

// Only ids this client hands out are accepted; anything else could reach
// outside the store's folder.
bool isCanonicalUuid(const QString& text)
{
    const QUuid uuid(text);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == text;
}

} // namespace

LocalStorageClient::LocalStorageClient(QString directory, QObject* parent)
    : StorageClient(parent)
    , m_directory(std::move(directory))
{
    static std::atomic<int> instances { 0 };
    m_connectionPrefix = QStringLiteral("kelo-table-store-%1-").arg(instances.fetch_add(1));
}

LocalStorageClient::~LocalStorageClient()
{
    for (const QString& connection : m_connections) {
        {
            QSqlDatabase database = QSqlDatabase::database(connection, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
}

QString LocalStorageClient::defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tablestore"));
}

QString LocalStorageClient::defaultDatabaseName()
{
    return QStringLiteral("default");
}

QString LocalStorageClient::databaseUuid(const QString& name)
{
    return QUuid::createUuidV5(uuidNamespace, name).toString(QUuid::WithoutBraces);
}

void LocalStorageClient::setDatabaseName(const QString& name)
{
    m_databaseName = name;
}

void LocalStorageClient::fail(const RequestArgs& request, Error kind, const QString& message)
{
    spdlog::error("Local table store:  {}", message.toStdString());
    emit error(request, kind, message);
}

QString LocalStorageClient::openStore(const QString& uuid, const RequestArgs& request)
{
    if (!isCanonicalUuid(uuid)) {
        fail(request, Error::accessDenied, QStringLiteral("no such database: %1").arg(uuid));
        return {};
    }
    const QString connection = m_connectionPrefix + uuid;
    if (m_connections.contains(connection)) {
        return connection;
    }
    if (!QDir().mkpath(m_directory)) {
        fail(request, Error::networkError, QStringLiteral("cannot create %1").arg(m_directory));
        return {};
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    m_connections.append(connection);
    database.setDatabaseName(QDir(m_directory).filePath(uuid + QStringLiteral(".sqlite")));
    if (!database.open()) {
        fail(request, Error::networkError, database.lastError().text());
        return {};
    }
    QSqlQuery create(database);
    if (!create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS entries ("
                                    "key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL, stamp TEXT NOT NULL)"))) {
        fail(request, Error::networkError, create.lastError().text());
        return {};
    }
    return connection;
}

void LocalStorageClient::requestAccountData(const QString& /*login*/)
{
    const QString name = m_databaseName.isEmpty() ? defaultDatabaseName() : m_databaseName;
    kelo::backend::AccountData account;
    account.databases.push_back(DatabaseEntry { databaseUuid(name), name, false });
    account.permissions = 1U | 2U; // read and write
    emit accountData(account);
}

void LocalStorageClient::onGetKvStoreState(const KvStoreArgs& args)
{
    const RequestArgs request { args };
    const QString connection = openStore(args.storeUserUuid, request);
    if (connection.isEmpty()) {
        return;
    }
    KvStoreState state;
    {
        QSqlQuery query(QSqlDatabase::database(connection, false));
        if (!query.exec(QStringLiteral("SELECT key, stamp FROM entries ORDER BY key"))) {
            fail(request, Error::networkError, query.lastError().text());
            return;
        }
        while (query.next()) {
            state.entries.push_back({ query.value(0).toString(), query.value(1).toString() });
        }
        // next() ends on a damaged page as it ends on the last row; only the
        // error tells them apart, and a partial list would drop stored tables.
        if (query.lastError().isValid()) {
            fail(request, Error::networkError, query.lastError().text());
            return;
        }
    }
    emit kvStoreState(args, state);
}

void LocalStorageClient::onGetKvStoreEntry(const KvStoreEntryArgs& args)
{
    const RequestArgs request { args };
    const QString connection = openStore(args.store.storeUserUuid, request);
    if (connection.isEmpty()) {
        return;
    }
    QByteArray value;
    {
        QSqlQuery query(QSqlDatabase::database(connection, false));
        query.prepare(QStringLiteral("SELECT value FROM entries WHERE key = ?"));
        query.addBindValue(args.key);
        if (!query.exec()) {
            fail(request, Error::networkError, query.lastError().text());
            return;
        }
        if (!query.next()) {
            if (query.lastError().isValid()) {
                fail(request, Error::networkError, query.lastError().text());
                return;
            }
            // Not logged: a missing entry is an ordinary answer.
            emit error(request, Error::contentNotFound, QStringLiteral("Content not found"));
            return;
        }
        value = query.value(0).toByteArray();
    }
    emit kvStoreEntry(args, value);
}

void LocalStorageClient::onPutKvStoreEntry(const KvStoreEntryArgs& args, const QByteArray& value)
{
    if (writeEntries(args.store, { KvStoreBulkEntry { args.key, value } }, RequestArgs { args })) {
        emit kvStoreEntryPutSuccessful(args);
    }
}

void LocalStorageClient::onPutKvStoreEntries(const KvStoreArgs& args, const nkstd::vector<KvStoreBulkEntry>& entries)
{
    if (writeEntries(args, entries, RequestArgs { args })) {
        emit kvStoreEntriesPutSuccessful(args);
    }
}

bool LocalStorageClient::writeEntries(
    const KvStoreArgs& args, const nkstd::vector<KvStoreBulkEntry>& entries, const RequestArgs& request)
{
    const QString connection = openStore(args.storeUserUuid, request);
    if (connection.isEmpty()) {
        return false;
    }
    QSqlDatabase database = QSqlDatabase::database(connection, false);
    if (!database.transaction()) {
        fail(request, Error::networkError, database.lastError().text());
        return false;
    }
    bool written = true;
    QString failure;
    {
        QSqlQuery query(database);
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (key, value, stamp) VALUES (?, ?, ?)"));
        for (const KvStoreBulkEntry& entry : entries) {
            query.addBindValue(entry.key);
            // A null array would be stored as NULL.
            query.addBindValue(entry.value.isNull() ? QByteArray("") : entry.value);
            query.addBindValue(stampOf(entry.value));
            if (!query.exec()) {
                written = false;
                failure = query.lastError().text();
                break;
            }
        }
    }
    if (!written || !database.commit()) {
        if (failure.isEmpty()) {
            failure = database.lastError().text();
        }
        database.rollback();
        fail(request, Error::networkError, failure);
        return false;
    }
    return true;
}

} // namespace kelo::backend
