#pragma once
// The script engine: one JavaScript engine joined to the root object kelo and
// a fixed list of script objects. It runs script text or one exported function
// of a script module per request, and every run ends in one ScriptResult.
//
// The signals and slots live here, in a plain QObject; the list of script
// objects is the template ScriptEngine (scriptengine.h) derived from it.

#include <kelo/base/programversion.h>
#include <kelo/scripting/apireferencer.h>
#include <kelo/scripting/scriptenginelocations.h>
#include <kelo/scripting/scriptengineprofile.h>
#include <kelo/scripting/scriptengineresult.h>
#include <kelo/scripting/scriptenginesignaltypes.h>

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QJSEngine;
class QMutex;
class QWaitCondition;

namespace nkcore {
class RunStop;
} // namespace nkcore

namespace kelo::backend {

class GraphEditorFactory;
class JsKeloEnvironment;

class ScriptEngineBase : public QObject {
    Q_OBJECT

public:
    ~ScriptEngineBase() override;

    // Runs one exported function of a module and returns its result. The path
    // is used as given: ":/…" and "qrc:/…" name the embedded tree, anything
    // else a file. The document graph handler calls this for its hooks.
    kelo::ScriptResult runScriptModule(
        const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& arguments);

    // Loads a module ahead of its first run, as runScriptModule loads it;
    // false where it does not load, and a run of it then tries again.
    bool preloadModule(const QString& modulePath);

    // The identity text of the current document graph ("0x0" for none).
    const QString& currentDocumentGraphId() const noexcept { return m_currentDocumentGraphId; }

    const FunctionCallProfile& functionCallProfile() const noexcept { return m_profile; }

    // Option profile-func: the graph manipulator's operations to profile.
    const QStringList& profileFunctions() const noexcept { return m_profileFunctions; }

    // Stops the run in progress, if any, which then ends as an Error with the
    // text `error`. Safe from any thread (a time limit, Ctrl+C, a memory watch).
    void interruptRun(const QString& error);

    // How the graph manipulator edits the document graph; until it is set,
    // every edit fails. Best given before the engine moves to a thread of its
    // own (nkqtbase::ObjectThread taking over the prepared engine): the start
    // of that thread then orders the hand-over. Later, from the thread that
    // made the engine, the manipulator takes it over through a queued call.
    void setGraphEditorFactory(std::shared_ptr<const GraphEditorFactory> factory);

signals:
    void backgroundThreadChange(int diff);
    void documentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);
    void scriptResult(const kelo::ScriptResult& result);
    void setCommandLineArguments(const QStringList& positionalArguments, const QStringList& scriptArgs);
    void scriptLocationsChanged(const kelo::ScriptLocations& scriptLocations);
    void undoPossible(bool possible);
    void redoPossible(bool possible);
    void userInputRequest(const kelo::api::ui::WidgetConfig& config,
        std::optional<kelo::api::ui::WidgetResult>* resultOpt, QMutex* mutex, QWaitCondition* waitCondition);
    void databaseTablesChanged(const kelo::rowapi::AnyTables& anyTables, const kelo::DbStateMap& dbStateMap);
    void databasePermissionsChanged(const kelo::DatabasePermissions& permissions);
    void sharedDataChanged(const kelo::UserData& data);
    void internalTablesChanged(const kelo::rowapi::AnyTables& internalTables);
    void externalTablesChanged(const kelo::rowapi::AnyTables& externalTables);
    void setDatabaseTables(const kelo::rowapi::AnyTables& anyTables);
    void quit();
    void guiData(const kelo::api::internal::GuiData& gd);
    void graphEditorFactoryChanged(const std::shared_ptr<const kelo::backend::GraphEditorFactory>& factory);
    // An outermost run begins, and ends; `stopped`: it was interrupted, and
    // what it changed is to be undone.
    void runBegins();
    void runEnded(bool stopped);

public slots:
    // Runs script text and emits scriptResult. A text that evaluates to a
    // function is called with the arguments.
    void onRunScript(const QString& runId, const QString& script, const QVariantList& arguments);
    void onRunScriptModule(
        const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& arguments);
    void onDatabaseTablesChanged(const kelo::rowapi::AnyTables& anyTables, const kelo::DbStateMap& dbStateMap);
    // Writes the function-call profile to the log stream when it has entries.
    void onPrintFunctionCallProfile();
    // Gives back what the runs before left behind: the engine's heap is
    // collected, then the freed memory goes back to the system. Does nothing
    // while a run is in progress (it may be called from an event loop the
    // run waits in).
    void onReleaseMemory();

private slots:
    // Logs the message and raises it as an error in the running script; the
    // script objects reach it directly, inside the failing call.
    void onThrowError(const QString& message);

protected:
    ScriptEngineBase(bool threaded, bool profiling, QStringList profileFunctions,
        std::optional<kelo::ProgramVersion> version, QObject* parent);

    // Creates one script object, wires it and publishes it below kelo.
    template <class ScriptObject> void addScriptObject();

    // The last steps of construction, after every script object exists.
    void finishConstruction();

    // Publishes a script object below kelo, now and in every JavaScript
    // engine that later takes the place of this one.
    void publish(const QString& path, QObject* object);

private:
    kelo::ScriptResult runScriptText(const QString& runId, const QString& script, const QVariantList& arguments);
    kelo::ScriptResult runModuleFunction(
        const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& arguments);
    // Every run goes through here: it can be interrupted, and running out of
    // memory ends it as an Error rather than the program.
    template <class Run> kelo::ScriptResult guardedRun(const QString& runId, Run run);
    void releaseLargeInput(qint64 inputBytes);

    // What every JavaScript engine of this script engine gets before its
    // first run: extensions, value limits and guards, the global kelo.
    void prepareJsEngine();
    // After an allocation failed inside a run, the JavaScript engine's state
    // is unknown: it is replaced by a new one, to which the same script
    // objects, with their state, are published again.
    void rebuildJsEngine();

    // Calls the function with the arguments and no this; `threw` tells
    // whether the value was thrown rather than returned.
    QJSValue call(const QJSValue& function, const QVariantList& arguments, bool& threw);
    QJSValue& invoker(int arity);

    // The JavaScript engine evaluates a module once and returns the same
    // module object on every import, but looking it up costs more than a
    // call; the module objects are kept here by import path.
    QJSValue importModule(const QString& modulePath);

    void setCurrentDocumentGraph(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);

    QJSEngine* m_jsEngine;
    bool m_threaded;
    bool m_profiling;
    QStringList m_profileFunctions;
    std::optional<kelo::ProgramVersion> m_version;
    // Script-text runs share one referencer for the engine's life; each module
    // run empties the other one first (ids keep counting, so a reference from
    // an earlier module run is unknown rather than another object).
    ApiReferencer m_textReferencer;
    ApiReferencer m_moduleReferencer;
    ApiReferencer* m_currentReferencer = nullptr;
    FunctionCallProfile m_profile;
    std::shared_ptr<const kelo::DocumentGraph> m_currentDocumentGraph;
    QString m_currentDocumentGraphId;
    JsKeloEnvironment* m_root = nullptr;
    QJSValue m_rootValue;
    QJSValue m_thrown;
    std::vector<QJSValue> m_invokers;
    QHash<QString, QJSValue> m_modules;
    QMutex* m_interruptMutex;
    int m_runDepth = 0;
    QString m_interruptError;
    // Script objects in publication order, with their paths.
    std::vector<std::pair<QString, QObject*>> m_published;
    // The native side of an interruption: readers and conversions called by
    // the run poll it, so a time limit ends them too. One per outermost run.
    std::shared_ptr<nkcore::RunStop> m_runStop;
    // A failed allocation left the JavaScript engine in an unknown state; it
    // is rebuilt once the outermost run has ended.
    bool m_outOfMemory = false;
    // Test hook (environment variable KELO_TEST_FAIL_ALLOCATION_IN): a module
    // function of this name runs out of memory once it has returned.
    QString m_failAllocationIn;
};

} // namespace kelo::backend
