#pragma once
// Helpers of the backend handler and table storage tests: isolated settings and
// data folders, a passive storage client, a network access manager that
// answers with canned replies, and a log of the Database's signals.

#include <kelo/backend/metatypes.h>
#include <kelo/storage/accountdata.h>
#include <kelo/storage/database.h>
#include <kelo/storage/storageclient.h>
#include <kelo/testing/isolatedenvironment.h>
#include <kelo/testing/waituntil.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace kelo::backend::testing {

using kelo::testing::waitUntil;

// The arguments of every emission of one signal, received directly.
template <class... Args> struct Spy {
    std::vector<std::tuple<Args...>> calls;

    std::size_t size() const { return calls.size(); }
    template <std::size_t I> const auto& at(std::size_t call) const { return std::get<I>(calls.at(call)); }
};

template <class Sender, class Object, class... A>
std::shared_ptr<Spy<std::decay_t<A>...>> spyOn(Sender* sender, void (Object::*signal)(A...))
{
    auto spy = std::make_shared<Spy<std::decay_t<A>...>>();
    QObject::connect(
        sender, signal, sender, [spy](A... args) { spy->calls.emplace_back(args...); }, Qt::DirectConnection);
    return spy;
}

// Delivers everything queued so far in this thread, and what that queues in turn.
void drainEvents();

// The folders of this test only.
using kelo::testing::IsolatedEnvironment;

// Both registration routines, once per process.
void registerTypesOnce();

// Answers nothing by itself: the test answers through the Database's slots.
class FakeStorageClient : public nkqtbase::StorageClient {
    Q_OBJECT

public:
    explicit FakeStorageClient(bool needsLogin = false)
        : m_needsLogin(needsLogin)
    {
    }

    bool needsLogin() const override { return m_needsLogin; }

    QStringList calls;

public slots:
    void requestAccountData(const QString& login) override
    {
        calls << QStringLiteral("requestAccountData(%1)").arg(login);
    }
    void onGetKvStoreState(const KvStoreArgs&) override { calls << QStringLiteral("getKvStoreState"); }
    void onGetKvStoreEntry(const KvStoreEntryArgs& args) override
    {
        calls << QStringLiteral("getKvStoreEntry(%1)").arg(args.key);
    }
    void onPutKvStoreEntry(const KvStoreEntryArgs& args, const QByteArray&) override
    {
        calls << QStringLiteral("putKvStoreEntry(%1)").arg(args.key);
    }
    void onPutKvStoreEntries(const KvStoreArgs&, const nkstd::vector<KvStoreBulkEntry>& entries) override
    {
        calls << QStringLiteral("putKvStoreEntries(%1)").arg(entries.size());
    }

private:
    bool m_needsLogin;
};

// A reply whose outcome the test sets.
class CannedReply : public QNetworkReply {
    Q_OBJECT

public:
    explicit CannedReply(const QNetworkRequest& request, QObject* parent = nullptr);

    // Sets body and error and reports the reply finished.
    void finish(const QByteArray& body, NetworkError error = NoError);
    // Sets body and error only; a test hands the reply to the Database itself.
    void setOutcome(const QByteArray& body, NetworkError error, bool finished);

    void abort() override { }
    qint64 bytesAvailable() const override { return m_body.size() - m_offset + QNetworkReply::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    QByteArray m_body;
    qint64 m_offset = 0;
};

// Records each request and answers it with a CannedReply that finishes only
// when the test says so.
class CannedNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT

public:
    using QNetworkAccessManager::QNetworkAccessManager;

    std::vector<CannedReply*> replies;
    // Path and query of each request, in order.
    QStringList requests;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override;
};

// The Database's signals in emission order, each as one line of text.
class SignalLog {
public:
    explicit SignalLog(Database& database);

    QStringList lines;
    std::vector<kelo::rowapi::AnyTables> initialTables;
    std::vector<kelo::DbStateMap> stateMaps;
    std::vector<nkstd::vector<nkqtbase::StorageClient::KvStoreBulkEntry>> bulkWrites;

    QStringList take()
    {
        QStringList result = lines;
        lines.clear();
        return result;
    }
};

// An account with the databases named, UUIDs "uuid-<name>", credentials for
// those listed in `withCredentials`.
kelo::backend::AccountData account(
    const QStringList& names, const QStringList& readOnly = {}, const QStringList& withCredentials = {});

} // namespace kelo::backend::testing

// Readable failures for lists of texts.
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << "{";
    for (int i = 0; i < texts.size(); ++i) {
        *os << (i == 0 ? "\"" : ", \"") << texts[i].toStdString() << '"';
    }
    *os << "}";
}
