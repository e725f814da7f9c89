// The table storage offline: start-up to "Database server online" (sync
// complete) with every default table in the embedded store, once fetching the
// entries and once from the table cache; and the cache read with a 4 MiB table
// on the pool while a timer of the backend thread keeps firing.
#include <kelo/backend/metatypes.h>
#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/js/resourcetrees.h>
#include <kelo/storage/database.h>
#include <kelo/storage/localstorageclient.h>
#include <kelo/storage/tablecache.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using kelo::backend::Database;
using kelo::rowapi::Type;

// Settings, data and cache of the benchmark only.
class Folders {
public:
    // The environment and the QSettings paths belong to the whole process, so a benchmark creates
    // this object before it touches the store, the cache or a Database, and keeps it until its
    // last iteration is over.
    Folders()
    {
        const QDir root(m_dir.path());
        for (const char* name : { "config", "data", "cache" }) {
            root.mkpath(QString::fromLatin1(name));
        }
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")).toLocal8Bit());
        // setPath also stays in force for the process, so each new object has to point QSettings
        // at its own folder; otherwise the folder of the benchmark before would still be used.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root.filePath(QStringLiteral("config")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.filePath(QStringLiteral("config")));
    }

private:
    // Deletes the folder and its contents on destruction, so each call of a benchmark function
    // begins with an empty store and no cache.
    QTemporaryDir m_dir;
};

kelo::rowapi::AnyTables defaultTables()
{
    kelo::rowapi::AnyTables tables;
    // A table's position in the result is its type number. The cache benchmark relies on this when
    // it replaces the bend deduction table by index.
    for (int type = 0; type < 57; ++type) {
        tables.push_back(kelo::defaultTable(static_cast<Type>(type)));
    }
    return tables;
}

// Starts a Database as the front end would and runs the event loop until the
// sync is complete; false when it ended otherwise.
bool startUp()
{
    Database database(true, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 });
    QEventLoop loop;
    bool synced = false;
    // Only the choice of a database is answered, with the first name offered. After any other
    // login request the loop runs on until a sync, a fatal error or the time limit ends it.
    QObject::connect(
        &database, &Database::loginRequired, &database, [&database](const kelo::LoginDataRequest& request) {
            if (const auto* choice = std::get_if<kelo::LoginDataRequest::DatabaseChoice>(&request.request)) {
                // Queued, so that the reply reaches the database from the event loop and not from
                // inside its own signal. The name is captured by value because the request is only
                // a reference that the queued call may outlive.
                QMetaObject::invokeMethod(
                    &database,
                    [&database, name = choice->databaseNames.value(0)] {
                        database.onLoginChanged(kelo::LoginDataReply::databaseName(name));
                    },
                    Qt::QueuedConnection);
            }
        });
    QObject::connect(&database, &Database::syncComplete, &loop, [&] {
        synced = true;
        loop.quit();
    });
    QObject::connect(&database, &Database::fatalError, &loop, &QEventLoop::quit);
    // Like a fatal error, the limit of 60 seconds quits the loop without setting synced, so a
    // start-up that hangs returns false.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    database.establishServerConnections({});
    loop.exec();
    // Without this wait the write could still be running when the next iteration removes or reads
    // the cache. The wait is part of the time measured.
    QThreadPool::globalInstance()->waitForDone(); // the cache write of the first load
    return synced;
}

// The store holds every default table, written as a script commit writes it.
void fillStore()
{
    kelo::backend::LocalStorageClient client(kelo::backend::LocalStorageClient::defaultDirectory());
    nkstd::vector<nkqtbase::StorageClient::KvStoreBulkEntry> entries;
    // The index of the variant's alternative serves as the type number, so the order of the
    // alternatives has to match the values of Type.
    for (const auto& table : defaultTables()) {
        entries.push_back({ kelo::rowapi::tableKey(static_cast<Type>(table.index())), kelo::anyTableToBlob(table) });
    }
    client.onPutKvStoreEntries(
        { QString(),
            kelo::backend::LocalStorageClient::databaseUuid(kelo::backend::LocalStorageClient::defaultDatabaseName()) },
        entries);
}

void BM_StartUpFetchingEveryTable(benchmark::State& state)
{
    Folders folders;
    fillStore();
    for (auto _ : state) {
        // A completed start-up leaves a cache behind, so it is removed before each run, outside
        // the measured time; otherwise only the first iteration would fetch the tables.
        state.PauseTiming();
        kelo::backend::removeTableCacheData();
        state.ResumeTiming();
        if (!startUp()) {
            state.SkipWithError("the sync did not complete");
            break;
        }
    }
}
BENCHMARK(BM_StartUpFetchingEveryTable)->Unit(benchmark::kMillisecond);

void BM_StartUpFromTheCache(benchmark::State& state)
{
    Folders folders;
    fillStore();
    // Runs before the timed loop, so the fetch that fills the cache does not count.
    startUp(); // writes the cache
    for (auto _ : state) {
        if (!startUp()) {
            state.SkipWithError("the sync did not complete");
            break;
        }
    }
}
BENCHMARK(BM_StartUpFromTheCache)->Unit(benchmark::kMillisecond);

// A bend deduction table whose blob is 4 MiB.
kelo::rowapi::AnyTable largeTable()
{
    kelo::rowapi::Rows<Type::bendDeduction> rows;
    kelo::rowapi::Row<Type::bendDeduction> row;
    row.sheetBendingMaterialId = QStringLiteral("steel-1.0038");
    row.upperDieGroupId = QStringLiteral("upper-R1");
    row.lowerDieGroupId = QStringLiteral("lower-V16");
    // The difference between a blob of two rows and one of a single row is the cost of a row, with
    // any fixed part of the blob cancelled out. If a row took 64 bytes, 4,194,304 / 64 would give
    // 65,536 rows. The ids are set beforehand because their text counts towards that size.
    const int rowBytes = kelo::tableToBlob<Type::bendDeduction>({ row, row }).size()
        - kelo::tableToBlob<Type::bendDeduction>({ row }).size();
    rows.resize(static_cast<std::size_t>(4 * 1024 * 1024 / rowBytes), row);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The angles run from 0 to 179 and then repeat: row 179 gets 179, row 180 gets 0 again.
        rows[i].bendAngle = static_cast<double>(i % 180);
    }
    return kelo::rowapi::AnyTable(std::in_place_index<static_cast<std::size_t>(Type::bendDeduction)>, std::move(rows));
}

void BM_CacheReadWithALargeTableOffTheBackendThread(benchmark::State& state)
{
    Folders folders;
    kelo::backend::TableCacheSnapshot snapshot;
    snapshot.tables = defaultTables();
    snapshot.tables[static_cast<std::size_t>(Type::bendDeduction)] = largeTable();
    // Each table needs an entry with its key and a state. The read below is given the same
    // snapshot as the write, so keys, states and program version agree.
    for (int type = 0; type < 57; ++type) {
        snapshot.keyValueState.entries.push_back(
            { kelo::rowapi::tableKey(static_cast<Type>(type)), QStringLiteral("s") });
    }
    snapshot.programVersion = QStringLiteral("1.16.3");
    kelo::backend::writeTableCache(snapshot);
    // Encoded once more only to report the size, before the timing starts.
    state.counters["cache_bytes"] = static_cast<double>(kelo::backend::encodeTableCache(snapshot).size());

    double longestGapMs = 0;
    for (auto _ : state) {
        // This thread stands for the backend thread: its timer must keep firing.
        QEventLoop loop;
        QTimer timer;
        QElapsedTimer sinceLastTick;
        double gapMs = 0;
        // Keeps the longest time between two ticks, in milliseconds: 2,500,000 ns become 2.5. With
        // a timer of 1 ms, values well above 1 mean that this thread was held up. The slots run in
        // this thread's loop, so the plain variables need no lock.
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            gapMs = std::max(gapMs, static_cast<double>(sinceLastTick.nsecsElapsed()) / 1e6);
            sinceLastTick.restart();
        });
        timer.start(1);
        sinceLastTick.start();
        std::size_t tables = 0;
        QFutureWatcher<kelo::rowapi::AnyTables> watcher;
        // Connected before setFuture, so that a read that finishes at once is not missed. The
        // watcher delivers the signal through this thread's event loop, which the slot then ends.
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, [&] {
            tables = watcher.result().size();
            loop.quit();
        });
        // The task captures the snapshot by value and so does not depend on this function's
        // variables while it runs on the pool.
        watcher.setFuture(QtConcurrent::run(
            QThreadPool::globalInstance(), [snapshot] { return kelo::backend::readTableCache(snapshot); }));
        loop.exec();
        if (tables != 57) {
            state.SkipWithError("the cache was not read");
            break;
        }
        longestGapMs = std::max(longestGapMs, gapMs);
    }
    // The worst gap over all iterations, not an average.
    state.counters["longest_timer_gap_ms"] = longestGapMs;
}
BENCHMARK(BM_CacheReadWithALargeTableOffTheBackendThread)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before the event loops and timers of the benchmarks. The organization and
    // application names are set before any benchmark runs, since Qt builds the standard data and
    // cache folders from them.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("kelo-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("backend_bench"));
    kelo::initResourceTrees();
    kelo::backend::registerSharedMetaTypes();
    kelo::backend::registerMetaTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
