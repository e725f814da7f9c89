/*
 * Builds the handler, connects it to its hook engine and frames each run between its start and one
 * finished signal. A request opens with beginRequest, which clears the flags of the previous run
 * and follows the stop object of the current one. finishRun closes the run; further calls do
 * nothing until the next request opens. A stop can come from another thread, so it is queued to
 * the handler's own event loop and ends the run from there.
 */
#include "graphreaper.h"
#include "pooltask.h"
#include "poolwatchers.h"

#include <kelo/base/documentgraph/consistency.h>
#include <kelo/graphhandler/documentgraphhandler.h>
#include <kelo/graphhandler/workstepdispatchcode.h>
#include <kelo/scripting/scriptengine.h>
#include <nkcore/deadline.h>

#include <QMetaObject>

#include <spdlog/spdlog.h>

namespace kelo::backend {

// std::make_shared needs a constructor it can reach. This subclass offers a public one that
// forwards its arguments, so create can build the handler in place.
class DocumentGraphHandlerEnabler : public DocumentGraphHandler {
public:
    template <class... Args>
    explicit DocumentGraphHandlerEnabler(Args&&... args)
        : DocumentGraphHandler(std::forward<Args>(args)...)
    {
    }
};

std::shared_ptr<DocumentGraphHandler> DocumentGraphHandler::create(bool async, bool profile,
    const kelo::rowapi::AnyTables& internalTables, const kelo::rowapi::AnyTables& externalTables,
    const kelo::UserData& sharedData, kelo::ScriptLocations scriptLocations,
    std::shared_ptr<const cam::WorkStepCode> workStepCode, QObject* parent)
{
    return std::make_shared<DocumentGraphHandlerEnabler>(async, profile, internalTables, externalTables, sharedData,
        std::move(scriptLocations), std::move(workStepCode), parent);
}

// Same as above, with the dispatching work-step code filled in.
std::shared_ptr<DocumentGraphHandler> DocumentGraphHandler::create(bool async, bool profile,
    const kelo::rowapi::AnyTables& internalTables, const kelo::rowapi::AnyTables& externalTables,
    const kelo::UserData& sharedData, kelo::ScriptLocations scriptLocations, QObject* parent)
{
    return create(async, profile, internalTables, externalTables, sharedData, std::move(scriptLocations),
        std::make_shared<const cam::WorkStepDispatchCode>(), parent);
}

// Reaper, watchers and pool starts exist only in an asynchronous handler and stay null otherwise,
// so their users must check. The graph pointer starts with an empty graph and is not null even
// before the initial graph arrives.
DocumentGraphHandler::DocumentGraphHandler(bool async, bool profile, const kelo::rowapi::AnyTables& internalTables,
    const kelo::rowapi::AnyTables& externalTables, const kelo::UserData& sharedData,
    kelo::ScriptLocations scriptLocations, std::shared_ptr<const cam::WorkStepCode> workStepCode, QObject* parent)
    : QObject(parent)
    , m_async(async)
    , m_documentGraph(std::make_shared<const kelo::DocumentGraph>())
    , m_hookEngine(new HookScriptEngine(async, profile, {}, std::nullopt, this))
    , m_reaper(async ? std::make_unique<detail::GraphReaper>() : nullptr)
    , m_watchers(async ? new detail::PoolWatchers(this) : nullptr)
    , m_starts(async ? std::make_unique<detail::PoolStarts>() : nullptr)
    , m_scriptLocations(std::move(scriptLocations))
    , m_workStepCode(std::move(workStepCode))
{
    qRegisterMetaType<Result>();
    // Qt finds the types of queued arguments by name, so the nested type is registered under its
    // full spelling.
    qRegisterMetaType<FinalizeStepResult>("kelo::backend::DocumentGraphHandler::FinalizeStepResult");
    connect(this, &DocumentGraphHandler::documentGraphChanged, m_hookEngine, &ScriptEngineBase::documentGraphChanged);
    // Both graph signals feed the same slot, so the engine also follows changes that are announced
    // internally only.
    connect(this, &DocumentGraphHandler::documentGraphChangedInternally, m_hookEngine,
        &ScriptEngineBase::documentGraphChanged);
    connect(this, &DocumentGraphHandler::internalTablesChanged, m_hookEngine, &ScriptEngineBase::internalTablesChanged);
    connect(this, &DocumentGraphHandler::externalTablesChanged, m_hookEngine, &ScriptEngineBase::externalTablesChanged);
    connect(this, &DocumentGraphHandler::sharedDataChanged, m_hookEngine, &ScriptEngineBase::sharedDataChanged);
    connect(this, &DocumentGraphHandler::printFunctionCallProfile, m_hookEngine,
        &ScriptEngineBase::onPrintFunctionCallProfile);
    // Must come after the connects above: a signal emitted earlier would not reach the hook
    // engine, which would then run without tables and shared data.
    emit internalTablesChanged(internalTables);
    emit externalTablesChanged(externalTables);
    emit sharedDataChanged(sharedData);
}

DocumentGraphHandler::~DocumentGraphHandler()
{
    // Once removed, the wake-up neither runs nor is running.
    if (m_runStop) {
        m_runStop->removeOnStop(m_runStopCallback);
    }
}

// Without a reaper the reference is simply dropped when the parameter goes out of scope, in the
// calling thread.
void DocumentGraphHandler::retireGraph(std::shared_ptr<const kelo::DocumentGraph> old)
{
    if (m_reaper) {
        m_reaper->retire(std::move(old));
    }
}

// A missing or inconsistent graph sets m_refusing, after which beginRequest turns requests down.
// m_inputRefused is cleared here but not in beginRequest, so while it is set later runs end as
// failed too.
void DocumentGraphHandler::setInitialDocumentGraph(std::shared_ptr<const kelo::DocumentGraph> documentGraph)
{
    m_runEnded = false;
    m_runFailed = false;
    m_inputRefused = false;
    watchRunStop();
    if (!documentGraph || !kelo::isConsistent(*documentGraph)) {
        m_refusing = true;
        finishRun(false);
        return;
    }
    setDocumentGraph(std::move(documentGraph));
}

bool DocumentGraphHandler::beginRequest()
{
    // The flags are cleared before anything can fail: with m_runEnded still set from the last run,
    // finishRun would return without emitting finished.
    m_runEnded = false;
    m_runFailed = false;
    watchRunStop();
    if (m_refusing) {
        finishRun(false);
        return false;
    }
    // The run may have been stopped before this request began. It is then ended at once and the
    // caller must do nothing more.
    if (m_runStop && m_runStop->stopRequested()) {
        onRunStopped();
        return false;
    }
    return true;
}

void DocumentGraphHandler::watchRunStop()
{
    auto stop = nkcore::currentRunStop();
    // Requests within the same run keep the one registration. On a change the old callback goes
    // first, since m_runStopCallback can hold only one.
    if (stop == m_runStop) {
        return;
    }
    if (m_runStop) {
        m_runStop->removeOnStop(m_runStopCallback);
    }
    m_runStop = std::move(stop);
    if (m_runStop) {
        // Runs in the thread that stops the run; the handler is reached
        // through its event queue only.
        m_runStopCallback = m_runStop->onStop([this] {
            QMetaObject::invokeMethod(
                this, [this] { onRunStopped(); }, Qt::QueuedConnection);
        });
    }
}

void DocumentGraphHandler::onRunStopped()
{
    // The queued call can arrive after the run has ended by itself; it must not log or report a
    // second time.
    if (m_runEnded) {
        return;
    }
    spdlog::warn("The graph change was given up, its run is stopped: {}",
        m_runStop ? m_runStop->reason() : std::string("stopped"));
    finishRun(false);
}

// The first call of a run decides its outcome. The flags are set before the signal goes out, so a
// directly connected slot sees the final state and may open the next request.
void DocumentGraphHandler::finishRun(bool success)
{
    if (m_runEnded) {
        return;
    }
    m_runEnded = true;
    success = success && !m_inputRefused;
    m_runFailed = !success;
    emit finished(success);
}

} // namespace kelo::backend
