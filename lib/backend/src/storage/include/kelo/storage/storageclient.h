#pragma once
// The key-value side of the table storage: login, the state of a database's
// store, single entries and bulk writes. The Database talks to it through
// queued signals only; implementations decide how the store is reached.

#include <kelo/storage/accountdata.h>
#include <nkcore/nkstd/vector.h>

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <variant>

class QAuthenticator;
class QNetworkProxy;
class QSslConfiguration;

namespace nkqtbase {

class StorageClient : public QObject {
    Q_OBJECT

public:
    // The store of one database as seen by one login.
    struct KvStoreArgs {
        QString login;
        QString storeUserUuid;

        bool operator==(const KvStoreArgs&) const = default;
    };

    struct KvStoreEntryArgs {
        KvStoreArgs store;
        QString key;

        bool operator==(const KvStoreEntryArgs&) const = default;
    };

    // One entry present in a store. A stamp changes whenever the entry's value
    // changes; stamps are only compared for equality.
    struct KvStoreStateEntry {
        QString key;
        QString stamp;

        bool operator==(const KvStoreStateEntry&) const = default;
    };

    struct KvStoreState {
        nkstd::vector<KvStoreStateEntry> entries;

        bool operator==(const KvStoreState&) const = default;
    };

    struct KvStoreBulkEntry {
        QString key;
        QByteArray value;

        bool operator==(const KvStoreBulkEntry&) const = default;
    };

    struct LoginArgs {
        QString login;

        bool operator==(const LoginArgs&) const = default;
    };

    // The request that failed: the login, a store-wide request or an entry request.
    struct RequestArgs {
        std::variant<LoginArgs, KvStoreArgs, KvStoreEntryArgs> request;

        bool operator==(const RequestArgs&) const = default;
    };

    enum class Error : std::int32_t {
        networkError = 0,
        networkProxyError = 1,
        contentNotFound = 2,
        accessDenied = 3,
        bodyInvalid = 4,
        contentInvalid = 5,
        hashMismatch = 6,
    };
    Q_ENUM(Error)

    ~StorageClient() override;

    // False when the store belongs to no account and a login would only be
    // asked for to be ignored.
    virtual bool needsLogin() const = 0;

    // The TLS configuration of the client's own requests, if it makes any.
    virtual void setSslConfiguration(const QSslConfiguration& configuration);

signals:
    void accountData(const kelo::backend::AccountData& accountData);
    void error(
        const nkqtbase::StorageClient::RequestArgs& args, nkqtbase::StorageClient::Error error, const QString& msg);
    void kvStoreState(
        const nkqtbase::StorageClient::KvStoreArgs& args, const nkqtbase::StorageClient::KvStoreState& state);
    void kvStoreEntry(const nkqtbase::StorageClient::KvStoreEntryArgs& args, const QByteArray& value);
    void kvStoreEntryPutSuccessful(const nkqtbase::StorageClient::KvStoreEntryArgs& args);
    void kvStoreEntriesPutSuccessful(const nkqtbase::StorageClient::KvStoreArgs& args);
    // The authenticator is valid only during the emission: connect directly.
    void proxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);

public slots:
    virtual void requestAccountData(const QString& login) = 0;
    virtual void onGetKvStoreState(const nkqtbase::StorageClient::KvStoreArgs& args) = 0;
    virtual void onGetKvStoreEntry(const nkqtbase::StorageClient::KvStoreEntryArgs& args) = 0;
    virtual void onPutKvStoreEntry(const nkqtbase::StorageClient::KvStoreEntryArgs& args, const QByteArray& value) = 0;
    virtual void onPutKvStoreEntries(const nkqtbase::StorageClient::KvStoreArgs& args,
        const nkstd::vector<nkqtbase::StorageClient::KvStoreBulkEntry>& entries)
        = 0;

protected:
    explicit StorageClient(QObject* parent = nullptr);
};

} // namespace nkqtbase

Q_DECLARE_METATYPE(nkqtbase::StorageClient::KvStoreArgs)
Q_DECLARE_METATYPE(nkqtbase::StorageClient::KvStoreEntryArgs)
Q_DECLARE_METATYPE(nkqtbase::StorageClient::KvStoreState)
Q_DECLARE_METATYPE(nkqtbase::StorageClient::RequestArgs)
Q_DECLARE_METATYPE(nkstd::vector<nkqtbase::StorageClient::KvStoreBulkEntry>)
