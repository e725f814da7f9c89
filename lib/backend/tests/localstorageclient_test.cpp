// The embedded local table store.
#include "backendtesting.h"

#include <kelo/storage/localstorageclient.h>
#include <kelo/testing/logcapture.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace kelo::backend {
namespace {

using nkqtbase::StorageClient;

struct LocalStore : ::testing::Test {
    LocalStore() { testing::registerTypesOnce(); }

    QString directory() const { return QDir(environment.path()).filePath(QStringLiteral("store")); }

    StorageClient::KvStoreArgs store(const QString& name = QStringLiteral("default")) const
    {
        return { QString(), LocalStorageClient::databaseUuid(name) };
    }

    testing::IsolatedEnvironment environment;
};

TEST_F(LocalStore, OffersTheNamedDatabaseOrTheDefaultWritableWithoutCredentials)
{
    LocalStorageClient client(directory());
    EXPECT_FALSE(client.needsLogin());
    std::vector<AccountData> answers;
    QObject::connect(&client, &StorageClient::accountData, [&](const AccountData& a) { answers.push_back(a); });
    client.requestAccountData(QString());
    client.setDatabaseName(QStringLiteral("werk 2/../x"));
    client.requestAccountData(QStringLiteral("ignored"));
    ASSERT_EQ(answers.size(), 2U);
    ASSERT_EQ(answers[0].databases.size(), 1U);
    EXPECT_EQ(answers[0].databases[0].name, QStringLiteral("default"));
    EXPECT_FALSE(answers[0].databases[0].readOnly);
    EXPECT_FALSE(answers[0].credentials.has_value());
    EXPECT_EQ(answers[0].permissions, std::optional<std::uint8_t>(3));
    EXPECT_EQ(answers[1].databases[0].name, QStringLiteral("werk 2/../x"));
    // The id, not the name, names the file.
    EXPECT_EQ(answers[1].databases[0].uuid, LocalStorageClient::databaseUuid(QStringLiteral("werk 2/../x")));
    EXPECT_NE(answers[0].databases[0].uuid, answers[1].databases[0].uuid);
}

TEST_F(LocalStore, StoresEntriesWithStampsThatFollowTheValue)
{
    LocalStorageClient client(directory());
    auto states = testing::spyOn(&client, &StorageClient::kvStoreState);
    auto entries = testing::spyOn(&client, &StorageClient::kvStoreEntry);
    auto bulk = testing::spyOn(&client, &StorageClient::kvStoreEntriesPutSuccessful);
    auto single = testing::spyOn(&client, &StorageClient::kvStoreEntryPutSuccessful);

    client.onGetKvStoreState(store());
    ASSERT_EQ(states->size(), 1U);
    EXPECT_TRUE(states->at<1>(0).entries.empty());

    client.onPutKvStoreEntries(store(), { { QStringLiteral("b"), "two" }, { QStringLiteral("a"), "one" } });
    EXPECT_EQ(bulk->size(), 1U);
    EXPECT_EQ(single->size(), 0U);
    client.onPutKvStoreEntry({ store(), QStringLiteral("c") }, QByteArray());
    EXPECT_EQ(single->size(), 1U);

    client.onGetKvStoreState(store());
    const auto first = states->at<1>(1).entries;
    ASSERT_EQ(first.size(), 3U);
    EXPECT_EQ(first[0].key, QStringLiteral("a"));

    client.onPutKvStoreEntries(store(), { { QStringLiteral("a"), "changed" }, { QStringLiteral("b"), "two" } });
    client.onGetKvStoreState(store());
    const auto second = states->at<1>(2).entries;
    EXPECT_NE(second[0].stamp, first[0].stamp);
    EXPECT_EQ(second[1].stamp, first[1].stamp);

    client.onGetKvStoreEntry({ store(), QStringLiteral("a") });
    ASSERT_EQ(entries->size(), 1U);
    EXPECT_EQ(entries->at<1>(0), QByteArray("changed"));
    client.onGetKvStoreEntry({ store(), QStringLiteral("c") });
    EXPECT_EQ(entries->at<1>(1), QByteArray());
}

TEST_F(LocalStore, AMissingEntryIsContentNotFoundWithoutALogLine)
{
    kelo::testing::LogCapture capture;
    LocalStorageClient client(directory());
    auto errors = testing::spyOn(&client, &StorageClient::error);
    const StorageClient::KvStoreEntryArgs args { store(), QStringLiteral("accepted_eula_version") };
    client.onGetKvStoreEntry(args);
    ASSERT_EQ(errors->size(), 1U);
    EXPECT_EQ(errors->at<0>(0), StorageClient::RequestArgs { args });
    EXPECT_EQ(errors->at<1>(0), StorageClient::Error::contentNotFound);
    EXPECT_TRUE(capture.messages(spdlog::level::err).empty());
}

TEST_F(LocalStore, StoresOfOtherIdsAreRefused)
{
    LocalStorageClient client(directory());
    auto errors = testing::spyOn(&client, &StorageClient::error);
    for (const QString& id :
        { QStringLiteral("../../etc"), QStringLiteral("{") + LocalStorageClient::databaseUuid("x") + "}", QString() }) {
        client.onGetKvStoreState({ QString(), id });
    }
    ASSERT_EQ(errors->size(), 3U);
    for (const auto& error : errors->calls) {
        EXPECT_EQ(std::get<1>(error), StorageClient::Error::accessDenied);
    }
    EXPECT_FALSE(QDir(directory()).exists() && !QDir(directory()).entryList(QDir::Files).isEmpty());
}

TEST_F(LocalStore, DatabasesAreSeparateAndOutliveTheClient)
{
    {
        LocalStorageClient client(directory());
        client.onPutKvStoreEntries(store(QStringLiteral("one")), { { QStringLiteral("k"), "1" } });
        client.onPutKvStoreEntries(store(QStringLiteral("two")), { { QStringLiteral("k"), "2" } });
    }
    LocalStorageClient client(directory());
    auto entries = testing::spyOn(&client, &StorageClient::kvStoreEntry);
    client.onGetKvStoreEntry({ store(QStringLiteral("one")), QStringLiteral("k") });
    client.onGetKvStoreEntry({ store(QStringLiteral("two")), QStringLiteral("k") });
    ASSERT_EQ(entries->size(), 2U);
    EXPECT_EQ(entries->at<1>(0), QByteArray("1"));
    EXPECT_EQ(entries->at<1>(1), QByteArray("2"));
}

TEST_F(LocalStore, AFailedWriteStoresNothing)
{
    LocalStorageClient client(directory());
    client.onPutKvStoreEntries(store(), { { QStringLiteral("kept"), "old" } });
    // A directory in place of the database file cannot be opened; a client
    // opened before keeps writing, so break the table instead.
    auto errors = testing::spyOn(&client, &StorageClient::error);
    auto states = testing::spyOn(&client, &StorageClient::kvStoreState);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("breaker"));
        db.setDatabaseName(QDir(directory()).filePath(store().storeUserUuid + QStringLiteral(".sqlite")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // Values of this size are refused by the trigger, after the first row is in.
        ASSERT_TRUE(
            query.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN length(NEW.value) > 3 "
                                      "BEGIN SELECT RAISE(ABORT, 'too long'); END")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("breaker"));
    client.onPutKvStoreEntries(store(), { { QStringLiteral("kept"), "new" }, { QStringLiteral("long"), "too long" } });
    EXPECT_EQ(errors->size(), 1U);
    client.onGetKvStoreState(store());
    ASSERT_EQ(states->size(), 1U);
    const auto entries = states->at<1>(0).entries;
    ASSERT_EQ(entries.size(), 1U);
    auto values = testing::spyOn(&client, &StorageClient::kvStoreEntry);
    client.onGetKvStoreEntry({ store(), QStringLiteral("kept") });
    EXPECT_EQ(values->at<1>(0), QByteArray("old"));
}

// A damaged page of the store file must end the read with an error: a state
// that silently lacks entries would make stored tables vanish.
TEST_F(LocalStore, ADamagedPageIsAnErrorNeverAShorterState)
{
    constexpr int entryCount = 400;
    const QString file = QDir(directory()).filePath(store().storeUserUuid + QStringLiteral(".sqlite"));
    {
        LocalStorageClient client(directory());
        nkstd::vector<StorageClient::KvStoreBulkEntry> entries;
        for (int i = 0; i < entryCount; ++i) {
            entries.push_back({ QStringLiteral("key-%1").arg(i, 4, 10, QLatin1Char('0')), QByteArray(200, 'v') });
        }
        client.onPutKvStoreEntries(store(), entries);
    }
    QFile pristine(file);
    ASSERT_TRUE(pristine.open(QIODevice::ReadOnly));
    const QByteArray original = pristine.readAll();
    pristine.close();
    constexpr int pageSize = 4096;
    ASSERT_GT(original.size(), 8 * pageSize);

    int failedReads = 0;
    // Page 1 holds the schema; every page after it is one of the table's or the key index's.
    for (int page = 1; page < original.size() / pageSize; ++page) {
        SCOPED_TRACE(page);
        QByteArray damaged = original;
        damaged.replace(page * pageSize, pageSize, QByteArray(pageSize, '\0'));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(damaged), damaged.size());
        }
        kelo::testing::LogCapture capture;
        LocalStorageClient client(directory());
        auto states = testing::spyOn(&client, &StorageClient::kvStoreState);
        auto errors = testing::spyOn(&client, &StorageClient::error);
        client.onGetKvStoreState(store());
        ASSERT_EQ(states->size() + errors->size(), 1U);
        if (errors->size() == 1U) {
            ++failedReads;
            EXPECT_EQ(errors->at<1>(0), StorageClient::Error::networkError);
            EXPECT_FALSE(capture.messages(spdlog::level::err).empty());
        } else {
            EXPECT_EQ(states->at<1>(0).entries.size(), static_cast<std::size_t>(entryCount));
        }
    }
    EXPECT_GT(failedReads, 0);
}

} // namespace
} // namespace kelo::backend
