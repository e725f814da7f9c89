// The program offline: the embedded store behind the unchanged machines, over
// three program runs. Each run is a child process of this test executable.
#include "backendtesting.h"

#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/storage/database.h>
#include <kelo/storage/localstorageclient.h>
#include <kelo/testing/timefactor.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace kelo::backend {
namespace {

using rowapi::Type;
constexpr auto settingType = static_cast<std::size_t>(Type::setting);
constexpr std::size_t typeCount = 57;

// Two default rows of every type, and settings that tell one run from another.
rowapi::AnyTables everyTable(const QString& settingValue)
{
    rowapi::AnyTables tables;
    [&]<std::size_t... N>(std::index_sequence<N...>)
    {
        (tables.emplace_back(std::in_place_index<N>, rowapi::Rows<static_cast<Type>(N)>(2)), ...);
    }
    (std::make_index_sequence<typeCount>());
    auto& settings = std::get<settingType>(tables[settingType]);
    settings = { { QStringLiteral("run"), settingValue }, { QStringLiteral("ü"), QStringLiteral("€") } };
    return tables;
}

// One program run: what a front end does (announce the database name, start
// the storage, choose the offered database), then commit or just look.
void programRun(const QString& phase, const QString& databaseName, QJsonObject& report)
{
    testing::registerTypesOnce();
    Database database(true, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 });
    testing::SignalLog log(database);
    database.setLocalDatabaseName(databaseName);
    bool synced = false;
    QObject::connect(&database, &Database::loginRequired, &database, [&](const kelo::LoginDataRequest& request) {
        if (const auto* choice = std::get_if<kelo::LoginDataRequest::DatabaseChoice>(&request.request)) {
            if (choice->databaseNames.size() == 1) {
                QMetaObject::invokeMethod(
                    &database,
                    [&database, name = choice->databaseNames.front()] {
                        database.onLoginChanged(kelo::LoginDataReply::databaseName(name));
                    },
                    Qt::QueuedConnection);
            }
        }
    });
    QObject::connect(&database, &Database::syncComplete, &database, [&] { synced = true; });
    database.establishServerConnections({});
    const bool reached = testing::waitUntil([&] { return synced; });
    report.insert(QStringLiteral("synced"), reached);

    if (phase == QLatin1String("commit")) {
        bool stored = false;
        QObject::connect(database.storageClient(), &nkqtbase::StorageClient::kvStoreEntriesPutSuccessful, &database,
            [&] { stored = true; });
        database.onSetTables(everyTable(QStringLiteral("first run")));
        report.insert(QStringLiteral("stored"), testing::waitUntil([&] { return stored; }));
    }
    QThreadPool::globalInstance()->waitForDone();

    QJsonArray lines;
    for (const QString& line : log.lines) {
        // The table list is long; the test compares it separately.
        lines.append(line.startsWith(QLatin1String("initialTables(")) ? QStringLiteral("initialTables") : line);
    }
    report.insert(QStringLiteral("lines"), lines);
    if (!log.initialTables.empty()) {
        const rowapi::AnyTables& tables = log.initialTables.back();
        const kelo::DbStateMap& map = log.stateMaps.back();
        report.insert(QStringLiteral("tableCount"), static_cast<int>(tables.size()));
        int current = 0;
        int rows = 0;
        for (std::size_t type = 0; type < typeCount; ++type) {
            const auto& entry = map.entries[type];
            if (entry.kind == kelo::DbStateMap::Kind::current && entry.format == 0
                && entry.version == static_cast<std::int32_t>(rowapi::tableVersion(static_cast<Type>(type)))) {
                ++current;
            }
        }
        for (const auto& table : tables) {
            rows += static_cast<int>(std::visit([](const auto& r) { return r.size(); }, table));
            if (table.index() == settingType) {
                const auto& settings = std::get<settingType>(table);
                report.insert(QStringLiteral("setting"),
                    settings.at(0).value + QLatin1Char('|') + settings.at(1).key + settings.at(1).value);
            }
        }
        report.insert(QStringLiteral("current"), current);
        report.insert(QStringLiteral("rows"), rows);
    }
}

QJsonObject runChild(const QString& root, const QString& phase, const QString& databaseName)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELO_OFFLINE_ROOT"), root);
    environment.insert(QStringLiteral("KELO_OFFLINE_PHASE"), phase);
    environment.insert(QStringLiteral("KELO_OFFLINE_DATABASE"), databaseName);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=OfflineStoreRun.DISABLED_OneProgramRun"),
            QStringLiteral("--gtest_also_run_disabled_tests") });
    if (!child.waitForFinished(kelo::testing::scaledSeconds(40) * 1000) || child.exitCode() != 0) {
        ADD_FAILURE() << "program run " << phase.toStdString()
                      << " failed: " << child.readAllStandardOutput().toStdString();
        return {};
    }
    QFile reportFile(QDir(root).filePath(phase + QStringLiteral(".json")));
    if (!reportFile.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no report of " << phase.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(reportFile.readAll()).object();
}

QStringList linesOf(const QJsonObject& report)
{
    QStringList lines;
    for (const QJsonValue& line : report.value(QLatin1String("lines")).toArray()) {
        lines << line.toString();
    }
    return lines;
}

TEST(OfflineStoreRun, DISABLED_OneProgramRun)
{
    const QString root = qEnvironmentVariable("KELO_OFFLINE_ROOT");
    ASSERT_FALSE(root.isEmpty());
    testing::IsolatedEnvironment::useFolders(root);
    const QString phase = qEnvironmentVariable("KELO_OFFLINE_PHASE");
    QJsonObject report;
    programRun(phase, qEnvironmentVariable("KELO_OFFLINE_DATABASE"), report);
    QFile file(QDir(root).filePath(phase + QStringLiteral(".json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(report).toJson());
}

TEST(OfflineStore, CommittedTablesSurviveARestartAndThenComeFromTheCache)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());

    // A fresh machine: no tables, online at once, the named database offered.
    const QJsonObject first = runChild(root.path(), QStringLiteral("commit"), QStringLiteral("werk"));
    EXPECT_TRUE(first.value(QLatin1String("synced")).toBool());
    EXPECT_TRUE(first.value(QLatin1String("stored")).toBool());
    EXPECT_EQ(linesOf(first),
        (QStringList { "requestAccountData()", "loginRequired(choice:[werk],)", "permissionsChanged(3)",
            QStringLiteral("getKvStoreState(,%1)").arg(LocalStorageClient::databaseUuid(QStringLiteral("werk"))),
            "asyncProceedDbFsm()", "asyncProceedDbFsm()", "initialTables", "syncComplete([],false)", "working(true)",
            "putKvStoreEntries(" + [] {
                QStringList keys;
                for (std::size_t t = 0; t < typeCount; ++t) {
                    keys << rowapi::tableKey(static_cast<Type>(t));
                }
                return keys.join(QLatin1Char(','));
            }() + ")" }));
    EXPECT_EQ(first.value(QLatin1String("tableCount")).toInt(), 0);

    // The next start reads every table back, entry by entry, and caches them.
    const QJsonObject second = runChild(root.path(), QStringLiteral("load"), QStringLiteral("werk"));
    EXPECT_TRUE(second.value(QLatin1String("synced")).toBool());
    EXPECT_EQ(second.value(QLatin1String("tableCount")).toInt(), 57);
    EXPECT_EQ(second.value(QLatin1String("current")).toInt(), 57);
    EXPECT_EQ(second.value(QLatin1String("rows")).toInt(), 114);
    EXPECT_EQ(second.value(QLatin1String("setting")).toString(), QStringLiteral("first run|ü€"));
    EXPECT_EQ(linesOf(second).filter(QStringLiteral("getKvStoreEntry(")).size(), 57);
    EXPECT_TRUE(linesOf(second).contains(QStringLiteral("syncComplete([],false)")));

    // Unchanged: every table from the cache, nothing fetched.
    const QJsonObject third = runChild(root.path(), QStringLiteral("cached"), QStringLiteral("werk"));
    EXPECT_EQ(third.value(QLatin1String("current")).toInt(), 57);
    EXPECT_EQ(third.value(QLatin1String("setting")).toString(), QStringLiteral("first run|ü€"));
    EXPECT_TRUE(linesOf(third).filter(QStringLiteral("getKvStoreEntry(")).isEmpty());

    // Another database name is another, empty store.
    const QJsonObject other = runChild(root.path(), QStringLiteral("other"), QString());
    EXPECT_TRUE(other.value(QLatin1String("synced")).toBool());
    EXPECT_TRUE(linesOf(other).contains(QStringLiteral("loginRequired(choice:[default],)")));
    EXPECT_EQ(other.value(QLatin1String("tableCount")).toInt(), 0);
}

} // namespace
} // namespace kelo::backend
