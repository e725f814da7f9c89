#pragma once
// A fake work-step code, hook modules in a temporary script folder and a
// driver that runs a handler the way its creator does.

#include <kelo/graphhandler/documentgraphhandler.h>
#include <kelo/testing/fixtures.h>
#include <kelo/testing/timefactor.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kelo::testing {

// Sheet bending needs a cutting step, cutting needs a sheet. Sleeps a random
// while in every call when asked, so that results come back out of order.
// Calls can be made to throw: by the type of the work step they are given,
// detectPart for every assembly, the finishing of one body at one stage.
class FakeWorkStepCode : public cam::WorkStepCode {
public:
    bool sleepy = false;
    std::set<cam::WorkStepType> throwingFill;
    std::set<cam::WorkStepType> throwingCreate;
    std::set<cam::WorkStepType> throwingUpdate;
    std::set<cam::WorkStepType> throwingSources;
    bool throwingDetect = false;
    const nkgeo::d3::PreBrep* throwingBody = nullptr;
    int throwingBodyStage = 0;
    mutable std::atomic<int> calls { 0 };
    // The bodies whose first stage began, in that order.
    mutable std::mutex preparedMutex;
    mutable std::vector<const nkgeo::d3::PreBrep*> preparedBodies;

    cam::SourceDescription sourcesOf(const cam::WorkStep& workStep) const override
    {
        nap();
        throwFor(throwingSources, workStep.type, "sourcesOf");
        using T = cam::WorkStepType;
        cam::SourceDescription d;
        switch (workStep.type) {
        case T::sheet:
        case T::userDefinedBase:
        case T::tube:
            d.createsSources = true;
            break;
        case T::sheetBending:
            d.createsSources = true;
            d.sources.push_back({ cam::WorkStep { T::sheetCutting }, {} });
            break;
        case T::sheetCutting:
            d.createsSources = true;
            d.sources.push_back({ cam::WorkStep { T::sheet }, {} });
            break;
        default:
            break;
        }
        return d;
    }
    cam::joining::Joining createJoining(const std::vector<cam::SourceWorkStep>&) const override { return {}; }
    cam::joining::Joining mergeJoining(const cam::joining::Joining& p, const cam::joining::Joining&) const override
    {
        return p;
    }
    cam::WorkStepResult createWorkStepOfType(const cam::WorkStep& base, cam::WorkStepType type,
        const std::optional<InitialGraphNodeAttributes>&) const override
    {
        nap();
        throwFor(throwingCreate, base.type, "createWorkStepOfType");
        // A node keeps the type it was made with; the process table offers more.
        if (base.type != cam::WorkStepType::undefined && base.type != type) {
            return {};
        }
        cam::WorkStepResult r { 1, {}, base };
        r.workStep.type = type;
        return r;
    }
    std::shared_ptr<const nkcad::Part> detectPart(const nkgeo::d3::Assembly&, const std::vector<cam::WorkStepType>&,
        const std::optional<InitialGraphNodeAttributes>&) const override
    {
        if (throwingDetect) {
            throw std::runtime_error("fake detectPart failed");
        }
        return nullptr;
    }
    cam::WorkStepResult updateTubeWorkStep(const cam::WorkStep& w, const cam::TubeUpdateInput&) const override
    {
        nap();
        throwFor(throwingUpdate, w.type, "updateTubeWorkStep");
        return { 1, {}, w };
    }
    cam::WorkStepResult updateSheetBendingWorkStep(const cam::WorkStep& w) const override
    {
        nap();
        throwFor(throwingUpdate, w.type, "updateSheetBendingWorkStep");
        return { 1, {}, w };
    }
    cam::WorkStepResult updateSheetWorkStep(const cam::WorkStep& w, const cam::SheetUpdateInput&) const override
    {
        nap();
        throwFor(throwingUpdate, w.type, "updateSheetWorkStep");
        return { 1, {}, w };
    }
    cam::WorkStepResult fillWorkStepFromSources(const cam::WorkStep& w, const std::vector<cam::SourceWorkStep>&,
        const cam::FillFromSourcesInput&) const override
    {
        nap();
        throwFor(throwingFill, w.type, "fillWorkStepFromSources");
        return { 1, {}, w };
    }
    void finalizeBodyStage(nkgeo::d3::PreBrep& body, int stage, unsigned int face) const override
    {
        if (stage == 0) {
            const std::lock_guard lock(preparedMutex);
            preparedBodies.push_back(&body);
        }
        if (&body == throwingBody && stage == throwingBodyStage) {
            throw std::runtime_error("fake body stage " + std::to_string(stage) + " failed");
        }
        cam::WorkStepCode::finalizeBodyStage(body, stage, face);
    }

private:
    static void throwFor(const std::set<cam::WorkStepType>& types, cam::WorkStepType type, const char* call)
    {
        if (types.count(type) != 0) {
            throw std::runtime_error(std::string("fake ") + call + " failed");
        }
    }

    void nap() const
    {
        ++calls;
        if (!sleepy) {
            return;
        }
        thread_local std::mt19937 random(std::random_device {}());
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    }
};

// Hook modules by relative path; absent ones are not found.
class ScriptFolder {
public:
    void write(const QString& relativePath, const QByteArray& text)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + relativePath;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    QString path() const { return m_dir.path(); }

    // Hooks that give every node a process and user data.
    void writeStandardHooks()
    {
        write("src/backend_hooks_node_pre_processing.js",
            "const row = (id, parent, type) => ({ identifier: id, parentIdentifier: parent, type: type, name: id,\n"
            "  costCenter: '', active: true, childrenActive: true, description: '' });\n"
            "const table = [ row('m', '', 'manufacturing'), row('s0', '', 'semiManufactured'),\n"
            "  row('sh', 's0', 'sheet'), row('j', 'm', 'joining'), row('f', 'm', 'forming'),\n"
            "  row('bf', 'f', 'bendForming'), row('sb', 'bf', 'sheetBending'), row('c', 'm', 'cutting'),\n"
            "  row('ro', 'c', 'removalOperation'), row('sc', 'ro', 'sheetCutting'), row('p', 'm', 'packaging') ];\n"
            "export function createWorkStep(v) { return { processTable: table }; }\n"
            "export function updateWorkStep(v) { return undefined; }\n"
            "export function fillFromSources(v) { return null; }\n"
            "export function afterFillFromSources(v) { return undefined; }\n");
        write("src/backend_hooks_node_post_processing.js",
            "export function createWorkStep(v) {\n"
            "  return { processType: 'manufacturing', processId: 'p1', userData: { k: 1 } };\n"
            "}\n"
            "export function updateWorkStep(v) { return undefined; }\n"
            "export function createSources(v) { return { source: v, deducedDataOfSource: { d: 1 } }; }\n");
        write("src/backend_find_sheet_cutting_source.js",
            "export function findSheetCuttingSource(v) { return undefined; }\n");
        // Stored graphs stay as they are, unless a test brings import hooks
        // of its own.
        if (!QFileInfo::exists(m_dir.path() + QStringLiteral("/src/backend_hooks_import.js"))) {
            write("src/backend_hooks_import.js",
                "export function updateUserData() { return []; }\n"
                "export function migrateSheetFilterSheetIds(list) { return []; }\n"
                "export function updateDeducedData() { return []; }\n");
        }
    }

private:
    QTemporaryDir m_dir;
};

// Drives a handler as its creator does and records what it emits.
struct HandlerRun {
    std::shared_ptr<backend::DocumentGraphHandler> handler;
    std::vector<bool> finishedValues;
    std::vector<std::shared_ptr<const DocumentGraph>> graphs;
    int threadSum = 0;
    QEventLoop loop;

    HandlerRun(bool async, const QString& scriptDir, std::shared_ptr<const cam::WorkStepCode> code)
    {
        ScriptLocations locations;
        locations.customScriptDir = scriptDir;
        handler = backend::DocumentGraphHandler::create(
            async, false, {}, {}, {}, std::move(locations), std::move(code), &loop);
        QObject::connect(handler.get(), &backend::DocumentGraphHandler::finished, &loop, [this](bool success) {
            finishedValues.push_back(success);
            loop.quit();
        });
        QObject::connect(handler.get(), &backend::DocumentGraphHandler::documentGraphChanged, &loop,
            [this](const std::shared_ptr<const DocumentGraph>& g) { graphs.push_back(g); });
        QObject::connect(handler.get(), &backend::DocumentGraphHandler::backgroundThreadChange, &loop,
            [this](int diff) { threadSum += diff; });
    }

    ~HandlerRun()
    {
        handler->setParent(nullptr);
        handler.reset();
        // Tasks of a stopped run may still be on the pool.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // Runs until the next finished (or a generous time limit for a hang:
    // 20 s for an idle release build, stretched by the build's time factor).
    void wait(std::size_t count = 1)
    {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(kelo::testing::scaled(std::chrono::milliseconds(20000)));
        while (finishedValues.size() < count && timer.isActive()) {
            loop.exec();
        }
    }
    // Lets every queued delivery and pool task run to its end.
    void drain()
    {
        for (int i = 0; i < 50; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }
    const DocumentGraph& graph() const { return *handler->currentDocumentGraph(); }
};

// A suite run in single-thread and in pool mode; in pool mode the fake
// work-step code sleeps at random, so that results come back out of order.
class HandlerModes : public ::testing::TestWithParam<bool> {
protected:
    bool async() const { return GetParam(); }
    std::shared_ptr<FakeWorkStepCode> makeCode() const
    {
        auto code = std::make_shared<FakeWorkStepCode>();
        code->sleepy = async();
        return code;
    }
};

// A handler on a graph of the caller's, in either mode, recording the root
// ids of every add it reports. The hooks are written before the start.
class HandlerJob : public HandlerModes {
protected:
    ScriptFolder scripts;
    std::unique_ptr<HandlerRun> run;
    std::vector<std::pair<QString, nkstd::vector<GraphNodeRootId>>> added;

    void startHandler(std::shared_ptr<const DocumentGraph> graph)
    {
        run = std::make_unique<HandlerRun>(async(), scripts.path(), makeCode());
        QObject::connect(run->handler.get(), &backend::DocumentGraphHandler::addResult, &run->loop,
            [this](const QString& id, const nkstd::vector<GraphNodeRootId>& ids) { added.emplace_back(id, ids); });
        run->handler->setInitialDocumentGraph(std::move(graph));
    }
};

inline std::string modeName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Pool" : "SingleThread";
}

inline std::shared_ptr<GraphNode> partNode(cam::WorkStepType type)
{
    auto node = createGraphNode();
    node->workStep.type = type;
    node->articleAttributes = std::make_shared<const ArticleAttributes>();
    return node;
}

} // namespace kelo::testing
