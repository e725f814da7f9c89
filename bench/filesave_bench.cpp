// A whole-or-nothing save (FileSave, the road of io.fs.writeFile) against the
// plain write, fsync and rename of a temporary of a fixed name, the two
// interleaved save by save in one run: one 4 KB save beside 0 or 20,000 other
// files (the plain road's folder holds as many), and 8,000 saves of distinct
// targets into one folder that starts empty. The benchmark's time is the
// save's; the counters give the plain road's time and the ratio save / plain.
// Then io.fs.writeFile of 64 MB from a script, an ArrayBuffer against views of
// it (typed arrays, a DataView, a view from an offset), interleaved in one
// script; the ratio is view / ArrayBuffer. The folders are made where TMPDIR
// names (a RAM disk: TMPDIR=/dev/shm).
#include "filesave.h"
#include "qtbenchmarkmain.h"

#include <kelo/scripting/scriptengine.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool save(const QString& path, const QByteArray& content)
{
    kelo::backend::FileSave file(path);
    return file.open() && file.write(content) && file.commit();
}

// The yardstick: a temporary of a fixed name beside the target, written,
// synced and renamed over it.
bool plainSave(const QString& path, const QByteArray& content)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".plain-tmp"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool written
        = ::write(fd, content.constData(), static_cast<size_t>(content.size())) == content.size() && ::fsync(fd) == 0;
    ::close(fd);
    return written && ::rename(temporary.constData(), target.constData()) == 0;
}

// One save of `name` in each folder, the save first; their seconds are added
// to `ours` and `plain`.
bool pairOfSaves(const QTemporaryDir& oursDir, const QTemporaryDir& plainDir, const QString& name,
    const QByteArray& content, double& ours, double& plain)
{
    const auto t0 = Clock::now();
    const bool saved = save(oursDir.filePath(name), content);
    ours += secondsSince(t0);
    const auto t1 = Clock::now();
    const bool plainSaved = plainSave(plainDir.filePath(name), content);
    plain += secondsSince(t1);
    return saved && plainSaved;
}

void reportAgainstPlain(benchmark::State& state, double ours, double plain, double saves)
{
    state.counters["save_ms"] = 1e3 * ours / saves;
    state.counters["plain_ms"] = 1e3 * plain / saves;
    state.counters["ratio"] = plain > 0 ? ours / plain : 0;
}

void saveBesideFiles(benchmark::State& state)
{
    QTemporaryDir ours;
    QTemporaryDir plain;
    for (int i = 0; i < state.range(0); ++i) {
        for (const QTemporaryDir* folder : { &ours, &plain }) {
            QFile file(folder->filePath(QStringLiteral("part-%1.kelo").arg(i)));
            if (!file.open(QIODevice::WriteOnly)) {
                state.SkipWithError("cannot fill the folder");
                return;
            }
        }
    }
    const QByteArray content(4096, 'k');
    double ourTime = 0;
    double plainTime = 0;
    for (auto _ : state) {
        double o = 0;
        if (!pairOfSaves(ours, plain, QStringLiteral("job.kelo"), content, o, plainTime)) {
            state.SkipWithError("a save failed");
            return;
        }
        ourTime += o;
        state.SetIterationTime(o);
    }
    reportAgainstPlain(state, ourTime, plainTime, double(state.iterations()));
}
BENCHMARK(saveBesideFiles)->Arg(0)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void savesIntoOneFolder(benchmark::State& state)
{
    const QByteArray content(4096, 'k');
    double ourTime = 0;
    double plainTime = 0;
    for (auto _ : state) {
        QTemporaryDir ours;
        QTemporaryDir plain;
        double o = 0;
        for (int i = 0; i < state.range(0); ++i) {
            if (!pairOfSaves(ours, plain, QStringLiteral("part-%1.kelo").arg(i), content, o, plainTime)) {
                state.SkipWithError("a save failed");
                return;
            }
        }
        ourTime += o;
        state.SetIterationTime(o);
    }
    reportAgainstPlain(state, ourTime, plainTime, double(state.iterations()) * double(state.range(0)));
}
BENCHMARK(savesIntoOneFolder)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Each script writes the buffer and the view in turn, four times, and
// answers the mean milliseconds of each.
void writeFileOfAView(benchmark::State& state, const char* view)
{
    QTemporaryDir dir;
    kelo::backend::MainScriptEngine engine { false, false, {}, std::nullopt };
    kelo::ScriptResult result;
    QObject::connect(
        &engine, &kelo::backend::ScriptEngineBase::scriptResult, [&](const kelo::ScriptResult& r) { result = r; });
    const QString script = QStringLiteral(R"(
        const buffer = new ArrayBuffer(64 * 1024 * 1024);
        new Uint8Array(buffer).fill(7);
        const view = %1;
        const path = %2;
        let whole = 0, viewed = 0;
        for (let round = 0; round < 4; ++round) {
            let t = Date.now();
            if (!kelo.io.fs.writeFile(path, buffer)) throw new Error("not written");
            whole += Date.now() - t;
            t = Date.now();
            if (!kelo.io.fs.writeFile(path, view)) throw new Error("not written");
            viewed += Date.now() - t;
        }
        [whole / 4, viewed / 4]
    )")
                               .arg(QString::fromLatin1(view), QStringLiteral("'%1'").arg(dir.filePath("big.bin")));
    double whole = 0;
    double viewed = 0;
    for (auto _ : state) {
        engine.onRunScript("1", script, {});
        if (result.type != kelo::ScriptResult::Type::Success) {
            state.SkipWithError(qPrintable(result.error));
            return;
        }
        const QVariantList times = result.returnValue.toList();
        whole += times.value(0).toDouble();
        viewed += times.value(1).toDouble();
        state.SetIterationTime(times.value(1).toDouble() / 1e3);
    }
    const double n = double(state.iterations());
    state.counters["arraybuffer_ms"] = whole / n;
    state.counters["view_ms"] = viewed / n;
    state.counters["ratio"] = whole > 0 ? viewed / whole : 0;
}

void registerViews()
{
    struct View {
        const char* name;
        const char* expression;
    };
    for (const View v : { View { "Uint8Array", "new Uint8Array(buffer)" },
             View { "Float64Array", "new Float64Array(buffer)" }, View { "DataView", "new DataView(buffer)" },
             View { "Uint8ArrayFromOffset", "new Uint8Array(buffer, 1, buffer.byteLength - 2)" } }) {
        benchmark::RegisterBenchmark((std::string("writeFile64MB/") + v.name).c_str(),
            [expression = v.expression](benchmark::State& state) { writeFileOfAView(state, expression); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}
const bool registered = (registerViews(), true);

} // namespace

int main(int argc, char** argv)
{
    // Every write logs its file at info.
    spdlog::set_level(spdlog::level::warn);
    return runBenchmarksInQtApplication(argc, argv);
}
