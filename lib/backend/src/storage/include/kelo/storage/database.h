#pragma once
// The table storage client: logs in to the table storage, has a database
// chosen, brings the user tables of that database into the program, writes
// tables that scripts change back, and keeps the splash-screen logo and the
// accepted EULA version. Every slot turns its arguments into one event of one
// of the two state machines, whose transitions do the work.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/databasepermissions.h>
#include <kelo/base/data/usertables/dbstatemap.h>
#include <kelo/base/programversion.h>
#include <kelo/storage/clientversionerror.h>
#include <kelo/storage/databaseconfig.h>
#include <kelo/storage/databasefsmevents.h>
#include <kelo/storage/logindatareply.h>
#include <kelo/storage/logindatarequest.h>
#include <kelo/storage/storageclient.h>
#include <nkcore/nkstd/vector.h>
#include <nkqtbase/taskresult.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

#include <deque>
#include <memory>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;

namespace kelo::backend {

struct AuxData;
class ConnectionFsmImpl;
class DatabaseFsmImpl;

class Database : public QObject {
    Q_OBJECT

public:
    // Request kinds, carried as request attribute QNetworkRequest::User.
    enum RequestKind : int {
        rootInformationRequest = 0,
        tableDataRequest = 1,
    };

    // The storage client follows the settings: the remote service when a host
    // is configured, otherwise the embedded local store.
    Database(bool useThreads, QString applicationName, kelo::ProgramVersion programVersion, QObject* parent = nullptr);
    // Takes over `storageClient` (it becomes a child) in place of the one the
    // settings choose.
    Database(bool useThreads, QString applicationName, kelo::ProgramVersion programVersion,
        nkqtbase::StorageClient* storageClient, QObject* parent = nullptr);
    ~Database() override;

    // Sets the endpoint and the pinned TLS configuration and starts the
    // connection machine. Call once. Throws NKexception when the pinned
    // configuration cannot be built; nothing is started then.
    void establishServerConnections(const kelo::DatabaseConfig& config);

    // The database that a store without accounts offers (option db-name);
    // without one it offers a default database.
    void setLocalDatabaseName(const QString& name);

    bool useThreads() const noexcept { return m_useThreads; }
    const kelo::ProgramVersion& programVersion() const noexcept { return m_programVersion; }
    nkqtbase::StorageClient* storageClient() const noexcept { return m_storageClient; }
    // The pinned configuration of the remote service; a default one before
    // establishServerConnections and for the local store.
    const QSslConfiguration& sslConfiguration() const;
    // Created on first use.
    QNetworkAccessManager* networkAccessManager();
    // Sends the service's requests through `manager` (which becomes a child)
    // from now on; a test uses it to answer them itself.
    void setNetworkAccessManager(QNetworkAccessManager* manager);

    // For the state machines and for inspection.
    AuxData& auxData();
    const AuxData& auxData() const;
    ConnectionFsmImpl& connectionFsm();
    DatabaseFsmImpl& databaseFsm();

    // The service's requests (the replies come back through onNetworkFinished).
    QNetworkRequest buildStorageRequest(
        const QString& pathSuffix, int kind, const QList<QPair<QString, QString>>& extraQueryItems) const;
    void requestRootInformation();
    void requestKeyValueEntries();
    void requestVersionedUserTable();
    // The "config" item of the key-value request: 57 objects {"key", "version"}.
    static QByteArray tableTypeRegistry();

    // Online: a reply with a network error is the database machine's error
    // event; any other is parsed.
    void forwardStorageReply(QNetworkReply* reply);
    // Online: the reply's events go to the database machine.
    void parseStorageReply(QNetworkReply* reply);
    // Gives the events to the database machine. While a reply is awaited, one
    // that leads nowhere counts as a failed request, so the machine moves on.
    void forwardStorageEvents(const nkstd::vector<databasefsm::Event>& events);
    void forwardStorageEvent(const databasefsm::Event& event);

    void resolveDatabaseName(const QString& name);
    void reportSyncComplete();
    void emitInitialTables();
    void asyncReadTableCache(const nkqtbase::StorageClient::KvStoreState& state);
    void asyncWriteTableCache();

signals:
    void initialTables(const kelo::rowapi::AnyTables& anyTables, const kelo::DbStateMap& dbStateMap);
    void logo(const QImage& image);
    void accessDenied();
    void fatalError(const QString& msg);
    void recoverableError(const QString& msg);
    void clientVersionError(const kelo::ClientVersionError& error);
    void proxyAuthRequired();
    void loginRequired(const kelo::LoginDataRequest& loginData);
    void eulaVersionInfo(uint eulaVersion);
    void working(bool w);
    void syncComplete(const nkstd::vector<kelo::rowapi::Type>& tablesToMigrate, bool isReadOnly);
    void permissionsChanged(const kelo::DatabasePermissions& permissions);
    void asyncProceedDbFsm();
    void requestAccountData(const QString& login);
    void getKvStoreState(const nkqtbase::StorageClient::KvStoreArgs& args);
    void getKvStoreEntry(const nkqtbase::StorageClient::KvStoreEntryArgs& args);
    void putKvStoreEntry(const nkqtbase::StorageClient::KvStoreEntryArgs& args, const QByteArray& value);
    void putKvStoreEntries(const nkqtbase::StorageClient::KvStoreArgs& args,
        const nkstd::vector<nkqtbase::StorageClient::KvStoreBulkEntry>& entries);
    // Every onSetTables ends in exactly one of the two, in the order of the
    // calls: the store has written the tables, or it has not (not ready,
    // read-only, or the write failed) and nothing of them is stored.
    void tablesStored(const kelo::rowapi::AnyTables& anyTables);
    void tablesNotStored(const kelo::rowapi::AnyTables& anyTables, const QString& reason);

public slots:
    void onLoginChanged(const kelo::LoginDataReply& reply);
    void onEulaAccepted();
    void onSetTables(const kelo::rowapi::AnyTables& anyTables);
    void onEulaVersionRequested();
    void onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors);
    void onNetworkFinished(QNetworkReply* reply);
    void onProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void onCacheReadResult(const kelo::rowapi::AnyTables& anyTables);
    void onAsyncProceedDbFsm();
    void onKvStoreState(
        const nkqtbase::StorageClient::KvStoreArgs& args, const nkqtbase::StorageClient::KvStoreState& state);
    void onKvStoreEntry(const nkqtbase::StorageClient::KvStoreEntryArgs& args, const QByteArray& value);
    void onKvStoreEntryPutSuccessful(const nkqtbase::StorageClient::KvStoreEntryArgs& args);
    void onKvStoreEntriesPutSuccessful(const nkqtbase::StorageClient::KvStoreArgs& args);

private:
    struct StateMachines;

    void onStorageClientError(
        const nkqtbase::StorageClient::RequestArgs& args, nkqtbase::StorageClient::Error error, const QString& msg);
    void onAccountData(const kelo::backend::AccountData& accountData);
    void onCacheReadTaskResult(nkqtbase::TaskResult<kelo::rowapi::AnyTables> result);
    void connectNetworkAccessManager();
    void sendRequest(const QString& pathSuffix, int kind, const QList<QPair<QString, QString>>& extraQueryItems);

    bool m_useThreads;
    QString m_applicationName;
    kelo::ProgramVersion m_programVersion;
    std::unique_ptr<StateMachines> m_stateMachines;
    QNetworkAccessManager* m_networkAccessManager;
    std::unique_ptr<QSslConfiguration> m_sslConfiguration;
    QString m_host;
    QString m_basePath;
    QByteArray m_pinnedCertificates;
    nkqtbase::StorageClient* m_storageClient;
    // Table sets sent to the store and not yet answered, oldest first; the
    // store answers its requests in order.
    std::deque<kelo::rowapi::AnyTables> m_pendingUploads;
    int m_uploadsSent = 0;
    QString m_lastRecoverableError;
};

} // namespace kelo::backend
