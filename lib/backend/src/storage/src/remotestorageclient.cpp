#include <kelo/storage/remotestorageclient.h>

#include <QAuthenticator>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <spdlog/spdlog.h>

namespace kelo::backend {

namespace {

constexpr int transferTimeoutMs = 30000;

nkqtbase::StorageClient::Error errorKind(QNetworkReply::NetworkError error)
{
    using Error = nkqtbase::StorageClient::Error;
    if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError) {
        return Error::networkProxyError;
    }
    switch (error) {
    case QNetworkReply::ContentNotFoundError:
        return Error::contentNotFound;
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::AuthenticationRequiredError:
        return Error::accessDenied;
    default:
        return Error::networkError;
    }
}

std::optional<kelo::ProgramVersion> readVersion(const QJsonValue& value)
{
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    return kelo::ProgramVersion { object.value(QLatin1String("major")).toInt(),
        object.value(QLatin1String("minor")).toInt(), object.value(QLatin1String("patch")).toInt() };
}

bool isCanonicalUuid(const QString& text)
{
    const QUuid uuid(text);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == text;
}

} // namespace

RemoteStorageClient::RemoteStorageClient(
    QString host, QString userAgent, kelo::ProgramVersion programVersion, QObject* parent)
    : StorageClient(parent)
    , m_networkAccessManager(new QNetworkAccessManager(this))
    , m_host(std::move(host))
    , m_userAgent(std::move(userAgent))
    , m_programVersion(programVersion)
{
    connect(m_networkAccessManager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
        &StorageClient::proxyAuthenticationRequired);
}

RemoteStorageClient::~RemoteStorageClient() = default;

void RemoteStorageClient::setSslConfiguration(const QSslConfiguration& configuration)
{
    m_sslConfiguration = configuration;
}

std::optional<AccountData> RemoteStorageClient::parseAccountData(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject() || !document.object().value(QLatin1String("databases")).isArray()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    AccountData account;
    for (const QJsonValue& value : object.value(QLatin1String("databases")).toArray()) {
        const QJsonObject entry = value.toObject();
        account.databases.push_back({ entry.value(QLatin1String("uuid")).toString(),
            entry.value(QLatin1String("name")).toString(), entry.value(QLatin1String("readOnly")).toBool(false) });
    }
    if (object.value(QLatin1String("credentials")).isArray()) {
        account.credentials.emplace();
        for (const QJsonValue& value : object.value(QLatin1String("credentials")).toArray()) {
            const QJsonObject entry = value.toObject();
            account.credentials->push_back(
                { entry.value(QLatin1String("uuid")).toString(), entry.value(QLatin1String("userName")).toString(),
                    entry.value(QLatin1String("password")).toString(), entry.value(QLatin1String("id")).toInt() });
        }
    }
    account.clientVersionLimits.minimum = readVersion(object.value(QLatin1String("minVersion")));
    account.clientVersionLimits.maximum = readVersion(object.value(QLatin1String("maxVersion")));
    const QJsonValue permissions = object.value(QLatin1String("permissions"));
    if (permissions.isDouble()) {
        account.permissions = static_cast<std::uint8_t>(permissions.toInt() & 0xFF);
    }
    return account;
}

QUrl RemoteStorageClient::url(const QString& path, const QString& login) const
{
    const QUrl endpoint(QStringLiteral("https://") + m_host);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(endpoint.host());
    url.setPort(endpoint.port());
    url.setPath(QStringLiteral("/db/release/storage/") + path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("login"), QString::fromLatin1(QUrl::toPercentEncoding(login)));
    query.addQueryItem(QStringLiteral("major"), QString::number(m_programVersion.major));
    query.addQueryItem(QStringLiteral("minor"), QString::number(m_programVersion.minor));
    query.addQueryItem(QStringLiteral("patch"), QString::number(m_programVersion.patch));
    url.setQuery(query);
    return url;
}

void RemoteStorageClient::send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
    const RequestArgs& request, std::function<void(const QByteArray&)> handle)
{
    QNetworkRequest networkRequest(url);
    networkRequest.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    networkRequest.setSslConfiguration(m_sslConfiguration);
    networkRequest.setTransferTimeout(transferTimeoutMs);
    if (!body.isNull()) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
            verb == "POST" ? QStringLiteral("application/json") : QStringLiteral("application/octet-stream"));
    }
    auto* buffer = new QBuffer;
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    QNetworkReply* reply = m_networkAccessManager->sendCustomRequest(networkRequest, verb, buffer);
    buffer->setParent(reply);
    // Acted on when finished only: TLS errors end the reply with an error too.
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, handle = std::move(handle)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            const Error kind = errorKind(reply->error());
            if (kind != Error::contentNotFound) {
                spdlog::error("Table storage request failed: {}", reply->errorString().toStdString());
            }
            emit error(request, kind, reply->errorString());
            return;
        }
        handle(reply->readAll());
    });
}

void RemoteStorageClient::requestAccountData(const QString& login)
{
    const RequestArgs request { LoginArgs { login } };
    send("GET", url(QStringLiteral("account"), login), {}, request, [this, request](const QByteArray& body) {
        if (auto account = parseAccountData(body)) {
            emit accountData(*account);
        } else {
            emit error(request, Error::bodyInvalid, QStringLiteral("Body invalid"));
        }
    });
}

void RemoteStorageClient::onGetKvStoreState(const KvStoreArgs& args)
{
    const RequestArgs request { args };
    if (!isCanonicalUuid(args.storeUserUuid)) {
        emit error(request, Error::accessDenied, QStringLiteral("Access denied"));
        return;
    }
    send("GET", url(QStringLiteral("stores/") + args.storeUserUuid, args.login), {}, request,
        [this, args, request](const QByteArray& body) {
            const QJsonDocument document = QJsonDocument::fromJson(body);
            if (!document.isObject()) {
                emit error(request, Error::bodyInvalid, QStringLiteral("Body invalid"));
                return;
            }
            const QJsonValue entries = document.object().value(QLatin1String("entries"));
            if (!entries.isArray()) {
                emit error(request, Error::contentInvalid, QStringLiteral("Content invalid"));
                return;
            }
            KvStoreState state;
            for (const QJsonValue& value : entries.toArray()) {
                const QJsonObject entry = value.toObject();
                state.entries.push_back(
                    { entry.value(QLatin1String("key")).toString(), entry.value(QLatin1String("stamp")).toString() });
            }
            emit kvStoreState(args, state);
        });
}

void RemoteStorageClient::onGetKvStoreEntry(const KvStoreEntryArgs& args)
{
    const RequestArgs request { args };
    if (!isCanonicalUuid(args.store.storeUserUuid)) {
        emit error(request, Error::accessDenied, QStringLiteral("Access denied"));
        return;
    }
    const QString path = QStringLiteral("stores/%1/entries/%2")
                             .arg(args.store.storeUserUuid, QString::fromLatin1(QUrl::toPercentEncoding(args.key)));
    send("GET", url(path, args.store.login), {}, request,
        [this, args](const QByteArray& body) { emit kvStoreEntry(args, body); });
}

void RemoteStorageClient::onPutKvStoreEntry(const KvStoreEntryArgs& args, const QByteArray& value)
{
    const RequestArgs request { args };
    if (!isCanonicalUuid(args.store.storeUserUuid)) {
        emit error(request, Error::accessDenied, QStringLiteral("Access denied"));
        return;
    }
    const QString path = QStringLiteral("stores/%1/entries/%2")
                             .arg(args.store.storeUserUuid, QString::fromLatin1(QUrl::toPercentEncoding(args.key)));
    send("PUT", url(path, args.store.login), value.isNull() ? QByteArray("") : value, request,
        [this, args](const QByteArray&) { emit kvStoreEntryPutSuccessful(args); });
}

void RemoteStorageClient::onPutKvStoreEntries(const KvStoreArgs& args, const nkstd::vector<KvStoreBulkEntry>& entries)
{
    const RequestArgs request { args };
    if (!isCanonicalUuid(args.storeUserUuid)) {
        emit error(request, Error::accessDenied, QStringLiteral("Access denied"));
        return;
    }
    QJsonArray array;
    for (const KvStoreBulkEntry& entry : entries) {
        QJsonObject object;
        object.insert(QStringLiteral("key"), entry.key);
        object.insert(QStringLiteral("value"), QString::fromLatin1(entry.value.toBase64()));
        array.append(object);
    }
    QJsonObject body;
    body.insert(QStringLiteral("entries"), array);
    send("POST", url(QStringLiteral("stores/%1/entries").arg(args.storeUserUuid), args.login),
        QJsonDocument(body).toJson(QJsonDocument::Compact), request,
        [this, args](const QByteArray&) { emit kvStoreEntriesPutSuccessful(args); });
}

} // namespace kelo::backend
