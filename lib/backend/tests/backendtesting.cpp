#include "backendtesting.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <cstring>
#include <mutex>

namespace kelo::backend::testing {

namespace {

QString typeList(const nkstd::vector<kelo::rowapi::Type>& types)
{
    QStringList numbers;
    for (kelo::rowapi::Type type : types) {
        numbers << QString::number(static_cast<int>(type));
    }
    return QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString tablesText(const kelo::rowapi::AnyTables& tables, const kelo::DbStateMap& map)
{
    QStringList parts;
    for (const kelo::rowapi::AnyTable& table : tables) {
        const auto& entry = map.entries[table.index()];
        QString kind;
        switch (entry.kind) {
        case kelo::DbStateMap::Kind::current:
            kind = QStringLiteral("c%1.%2").arg(entry.format).arg(entry.version);
            break;
        case kelo::DbStateMap::Kind::fetched:
            kind = QStringLiteral("f");
            break;
        case kelo::DbStateMap::Kind::absent:
            kind = QStringLiteral("?");
            break;
        }
        const auto rows = std::visit([](const auto& r) { return r.size(); }, table);
        parts << QStringLiteral("%1:%2x%3").arg(table.index()).arg(kind).arg(rows);
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

void drainEvents()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void registerTypesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerSharedMetaTypes();
        registerMetaTypes();
    });
}

CannedReply::CannedReply(const QNetworkRequest& request, QObject* parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
}

void CannedReply::setOutcome(const QByteArray& body, NetworkError error, bool finished)
{
    m_body = body;
    m_offset = 0;
    if (!isOpen()) {
        open(QIODevice::ReadOnly);
    }
    if (error != NoError) {
        setError(error, QStringLiteral("canned error"));
    }
    setFinished(finished);
}

void CannedReply::finish(const QByteArray& body, NetworkError error)
{
    setOutcome(body, error, true);
    if (error != NoError) {
        emit errorOccurred(error);
    }
    emit finished();
}

qint64 CannedReply::readData(char* data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, static_cast<qint64>(m_body.size()) - m_offset);
    if (count <= 0) {
        return isFinished() ? -1 : 0;
    }
    std::memcpy(data, m_body.constData() + m_offset, static_cast<std::size_t>(count));
    m_offset += count;
    return count;
}

QNetworkReply* CannedNetworkAccessManager::createRequest(
    Operation /*op*/, const QNetworkRequest& request, QIODevice* /*data*/)
{
    auto* reply = new CannedReply(request, this);
    replies.push_back(reply);
    requests << request.url().path() + QLatin1Char('?') + request.url().query(QUrl::FullyDecoded);
    return reply;
}

SignalLog::SignalLog(Database& database)
{
    using nkqtbase::StorageClient;
    QObject* db = &database;
    QObject::connect(&database, &Database::initialTables, db,
        [this](const kelo::rowapi::AnyTables& tables, const kelo::DbStateMap& map) {
            lines << QStringLiteral("initialTables(%1)").arg(tablesText(tables, map));
            initialTables.push_back(tables);
            stateMaps.push_back(map);
        });
    QObject::connect(&database, &Database::logo, db, [this](const QImage& image) {
        lines << (image.isNull() ? QStringLiteral("logo(null)")
                                 : QStringLiteral("logo(%1x%2)").arg(image.width()).arg(image.height()));
    });
    QObject::connect(&database, &Database::accessDenied, db, [this] { lines << QStringLiteral("accessDenied()"); });
    QObject::connect(&database, &Database::fatalError, db,
        [this](const QString& msg) { lines << QStringLiteral("fatalError(%1)").arg(msg); });
    QObject::connect(&database, &Database::recoverableError, db,
        [this](const QString& msg) { lines << QStringLiteral("recoverableError(%1)").arg(msg); });
    QObject::connect(&database, &Database::clientVersionError, db, [this](const kelo::ClientVersionError& error) {
        lines << QStringLiteral("clientVersionError(%1.%2.%3,%4)")
                     .arg(error.limit.major)
                     .arg(error.limit.minor)
                     .arg(error.limit.patch)
                     .arg(static_cast<int>(error.kind));
    });
    QObject::connect(
        &database, &Database::proxyAuthRequired, db, [this] { lines << QStringLiteral("proxyAuthRequired()"); });
    QObject::connect(&database, &Database::loginRequired, db, [this](const kelo::LoginDataRequest& request) {
        if (const auto* login = std::get_if<kelo::LoginDataRequest::Login>(&request.request)) {
            lines << QStringLiteral("loginRequired(login:%1)").arg(login->login);
        } else {
            const auto& choice = std::get<kelo::LoginDataRequest::DatabaseChoice>(request.request);
            lines << QStringLiteral("loginRequired(choice:[%1],%2)")
                         .arg(choice.databaseNames.join(QLatin1Char(',')), choice.currentDatabaseName);
        }
    });
    QObject::connect(&database, &Database::eulaVersionInfo, db,
        [this](uint version) { lines << QStringLiteral("eulaVersionInfo(%1)").arg(version); });
    QObject::connect(&database, &Database::working, db,
        [this](bool w) { lines << QStringLiteral("working(%1)").arg(w ? "true" : "false"); });
    QObject::connect(
        &database, &Database::syncComplete, db, [this](const nkstd::vector<kelo::rowapi::Type>& types, bool readOnly) {
            lines << QStringLiteral("syncComplete(%1,%2)").arg(typeList(types), readOnly ? "true" : "false");
        });
    QObject::connect(&database, &Database::permissionsChanged, db, [this](const kelo::DatabasePermissions& p) {
        lines << QStringLiteral("permissionsChanged(%1)").arg(p.bits());
    });
    QObject::connect(
        &database, &Database::asyncProceedDbFsm, db, [this] { lines << QStringLiteral("asyncProceedDbFsm()"); });
    QObject::connect(&database, &Database::requestAccountData, db,
        [this](const QString& login) { lines << QStringLiteral("requestAccountData(%1)").arg(login); });
    QObject::connect(&database, &Database::getKvStoreState, db, [this](const StorageClient::KvStoreArgs& args) {
        lines << QStringLiteral("getKvStoreState(%1,%2)").arg(args.login, args.storeUserUuid);
    });
    QObject::connect(&database, &Database::getKvStoreEntry, db, [this](const StorageClient::KvStoreEntryArgs& args) {
        lines << QStringLiteral("getKvStoreEntry(%1)").arg(args.key);
    });
    QObject::connect(&database, &Database::putKvStoreEntry, db,
        [this](const StorageClient::KvStoreEntryArgs& args, const QByteArray& value) {
            lines << QStringLiteral("putKvStoreEntry(%1,%2)").arg(args.key, QString::fromUtf8(value));
        });
    QObject::connect(&database, &Database::putKvStoreEntries, db,
        [this](const StorageClient::KvStoreArgs&, const nkstd::vector<StorageClient::KvStoreBulkEntry>& entries) {
            QStringList keys;
            for (const auto& entry : entries) {
                keys << entry.key;
            }
            lines << QStringLiteral("putKvStoreEntries(%1)").arg(keys.join(QLatin1Char(',')));
            bulkWrites.push_back(entries);
        });
}

kelo::backend::AccountData account(
    const QStringList& names, const QStringList& readOnly, const QStringList& withCredentials)
{
    kelo::backend::AccountData result;
    for (const QString& name : names) {
        result.databases.push_back({ QStringLiteral("uuid-") + name, name, readOnly.contains(name) });
    }
    if (!withCredentials.isEmpty()) {
        result.credentials.emplace();
        for (const QString& name : withCredentials) {
            result.credentials->push_back({ QStringLiteral("uuid-") + name, QStringLiteral("user-") + name,
                QStringLiteral("secret-") + name, 0 });
        }
    }
    return result;
}

} // namespace kelo::backend::testing
