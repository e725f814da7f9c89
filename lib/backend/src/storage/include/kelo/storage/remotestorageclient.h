#pragma once
// The storage client of the remote table storage service: JSON and raw entry
// values over HTTPS below "/db/release/storage" of the service host, with the
// same pinned TLS configuration as the Database's own requests.
//
//   GET  account?login=L                      account data (JSON)
//   GET  stores/<uuid>?login=L                key-value state: {"entries": [{"key", "stamp"}]}
//   GET  stores/<uuid>/entries/<key>?login=L  the entry's value bytes; 404: no such entry
//   PUT  stores/<uuid>/entries/<key>?login=L  body: the value bytes
//   POST stores/<uuid>/entries?login=L        body: {"entries": [{"key", "value": base64}]}

#include <kelo/base/programversion.h>
#include <kelo/storage/storageclient.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace kelo::backend {

class RemoteStorageClient final : public nkqtbase::StorageClient {
    Q_OBJECT

public:
    // host: "name" or "name:port"; userAgent: sent with every request.
    RemoteStorageClient(
        QString host, QString userAgent, kelo::ProgramVersion programVersion, QObject* parent = nullptr);
    ~RemoteStorageClient() override;

    bool needsLogin() const override { return true; }
    void setSslConfiguration(const QSslConfiguration& configuration) override;

    // The account data of a reply body; nothing when it is not of that form.
    static std::optional<AccountData> parseAccountData(const QByteArray& body);

public slots:
    void requestAccountData(const QString& login) override;
    void onGetKvStoreState(const nkqtbase::StorageClient::KvStoreArgs& args) override;
    void onGetKvStoreEntry(const nkqtbase::StorageClient::KvStoreEntryArgs& args) override;
    void onPutKvStoreEntry(const nkqtbase::StorageClient::KvStoreEntryArgs& args, const QByteArray& value) override;
    void onPutKvStoreEntries(const nkqtbase::StorageClient::KvStoreArgs& args,
        const nkstd::vector<nkqtbase::StorageClient::KvStoreBulkEntry>& entries) override;

private:
    QUrl url(const QString& path, const QString& login) const;
    // Calls `handle` with the body of a successful reply; reports a failed one
    // as the error of `request`.
    void send(const QByteArray& verb, const QUrl& url, const QByteArray& body, const RequestArgs& request,
        std::function<void(const QByteArray&)> handle);

    QNetworkAccessManager* m_networkAccessManager;
    QString m_host;
    QString m_userAgent;
    kelo::ProgramVersion m_programVersion;
    QSslConfiguration m_sslConfiguration;
};

} // namespace kelo::backend
