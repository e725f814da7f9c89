#pragma once
// The embedded default table store: a key-value store per database in an
// SQLite file in the user's data directory. It belongs to no account: it
// offers one database, the one the user names or a default one, with read and
// write rights and no credentials. Writes are transactions, so a bulk write is
// stored whole or not at all. Stamps are content digests.

#include <kelo/storage/storageclient.h>

#include <QString>
#include <QStringList>

namespace kelo::backend {

class LocalStorageClient final : public nkqtbase::StorageClient {
    Q_OBJECT

public:
    // `directory` holds one file per database.
    explicit LocalStorageClient(QString directory, QObject* parent = nullptr);
    ~LocalStorageClient() override;

    // The folder below the application's data location.
    static QString defaultDirectory();
    // Offered when no name is set.
    static QString defaultDatabaseName();
    // The database's fixed id, derived from its name; it also names the file,
    // so the name itself never becomes part of a path.
    static QString databaseUuid(const QString& name);

    bool needsLogin() const override { return false; }

    // Empty: the default database.
    void setDatabaseName(const QString& name);

public slots:
    void requestAccountData(const QString& login) override;
    void onGetKvStoreState(const nkqtbase::StorageClient::KvStoreArgs& args) override;
    void onGetKvStoreEntry(const nkqtbase::StorageClient::KvStoreEntryArgs& args) override;
    void onPutKvStoreEntry(const nkqtbase::StorageClient::KvStoreEntryArgs& args, const QByteArray& value) override;
    void onPutKvStoreEntries(const nkqtbase::StorageClient::KvStoreArgs& args,
        const nkstd::vector<nkqtbase::StorageClient::KvStoreBulkEntry>& entries) override;

private:
    // The open connection of the store, or an empty name after reporting the
    // failure for `request`.
    QString openStore(const QString& uuid, const nkqtbase::StorageClient::RequestArgs& request);
    void fail(const nkqtbase::StorageClient::RequestArgs& request, Error kind, const QString& message);
    // One transaction; false after reporting a failure.
    bool writeEntries(
        const KvStoreArgs& args, const nkstd::vector<KvStoreBulkEntry>& entries, const RequestArgs& request);

    QString m_directory;
    QString m_databaseName;
    QString m_connectionPrefix;
    QStringList m_connections;
};

} // namespace kelo::backend
