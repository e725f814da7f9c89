#include "configurationstamp.h"
#include "guards/engineguards.h"
#include "guards/scriptsourceguards.h"
#include "guards/sourceparse.h"
#include "guards/sourcewidth.h"
#include "jskeloenvironment.h"
#include "scriptengineconversion.h"
#include "scriptengineregistration.h"

#include <kelo/js/resourcetrees.h>
#include <kelo/scripting/jstables.h>
#include <kelo/scripting/scriptenginebase.h>
#include <kelo/scripting/scriptenginegraphidentity.h>
#include <kelo/scripting/scriptmarkstack.h>
#include <kelo/scripting/scriptvaluelimits.h>
#include <kelo/scripting/sourcewidthlimit.h>
#include <nkcore/deadline.h>

#include <QJSEngine>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

#include <malloc.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace kelo::backend {

namespace {

// Calls f with a fixed number of arguments and no this, and tells a thrown
// value from a returned one, which the JavaScript engine's own call does not:
// a throw returns the object `thrown`, holding the thrown value.
QString invokerSource(int arity)
{
    QStringList parameters;
    for (int i = 0; i < arity; ++i) {
        parameters.append(QStringLiteral("a") + QString::number(i));
    }
    const QString list = parameters.join(QStringLiteral(", "));
    return QStringLiteral("(function (thrown) { return function (f%1) { try { return f(%2); } catch (e) { "
                          "thrown.value = e; return thrown; } }; })")
        .arg(arity == 0 ? QString() : QStringLiteral(", ") + list, list);
}

// The syntax check of a text: the text in line 1 on, behind a statement that
// throws before anything of it runs; null when the text parses.
QJSValue syntaxCheck(QJSEngine& engine, const QString& fileName, const QString& script)
{
    return engine.evaluate(QStringLiteral("throw null;\n") + script, fileName, 0);
}

// Above this many arguments one invoker takes them as an array.
constexpr int maxInvokerArity = 16;

const QString applyInvokerSource = QStringLiteral(
    "(function (thrown) { return function (f, args) { try { return f.apply(undefined, args); } catch (e) { "
    "thrown.value = e; return thrown; } }; })");

// Set by the last statement of a script text run, so that a run that threw a
// value is told from one whose value it is.
const QString completedFlag = QStringLiteral("__keloScriptCompleted__");

constexpr qint64 largeInputBytes = qint64(64) << 20;

// Strings count two bytes a character; everything else a little.
qint64 approximateBytes(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return 2 * static_cast<qint64>(value.toString().size());
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    case QMetaType::QVariantList: {
        qint64 bytes = 16;
        // Read as const: a loop over the list itself would copy every
        // element of a list it shares (a request's arguments).
        const QVariantList list = value.toList();
        for (const QVariant& element : list) {
            bytes += approximateBytes(element);
        }
        return bytes;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        qint64 bytes = 16;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            bytes += 2 * static_cast<qint64>(it.key().size()) + approximateBytes(it.value());
        }
        return bytes;
    }
    default:
        return 16;
    }
}

qint64 approximateBytes(const QVariantList& values)
{
    qint64 bytes = 0;
    for (const QVariant& value : values) {
        bytes += approximateBytes(value);
    }
    return bytes;
}

// The JavaScript engine opens the embedded tree only through ":/…" paths.
QString importPath(const QString& modulePath)
{
    if (modulePath.startsWith(QLatin1String("qrc:"))) {
        return QLatin1Char(':') + QUrl(modulePath).path();
    }
    return modulePath;
}

// A script engine with the program's mark stack.
QJSEngine* newJsEngine(QObject* parent)
{
    provideScriptMarkStack();
    return new QJSEngine(parent);
}

// A name as a message quotes it: its first 64 characters, then its length.
QString namePrefix(const QString& name)
{
    constexpr int shown = 64;
    return name.size() <= shown
        ? name
        : name.left(shown) + QStringLiteral("... (") + QString::number(name.size()) + QStringLiteral(" characters)");
}

} // namespace

ScriptEngineBase::ScriptEngineBase(bool threaded, bool profiling, QStringList profileFunctions,
    std::optional<kelo::ProgramVersion> version, QObject* parent)
    : QObject(parent)
    , m_jsEngine(newJsEngine(this))
    , m_threaded(threaded)
    , m_profiling(profiling)
    , m_profileFunctions(std::move(profileFunctions))
    , m_version(version)
    , m_currentDocumentGraphId(documentGraphIdentity(nullptr))
    , m_interruptMutex(new QMutex)
{
    // The trees register themselves before main; naming them here keeps the
    // linker from dropping them.
    kelo::initResourceTrees();

    m_root = new JsKeloEnvironment(&m_currentReferencer, &m_profile, this);
    connect(m_root, &JsKeloEnvironment::throwErrorSignal, this, &ScriptEngineBase::onThrowError);
    connect(m_root, &JsKeloEnvironment::quitSignal, this, &ScriptEngineBase::quit);
    m_root->setVersion(m_version);
    m_root->setProfiling(m_profiling);
    m_rootValue = scriptFace(*m_jsEngine, m_root, QString());
    m_thrown = m_jsEngine->newObject();
}

ScriptEngineBase::~ScriptEngineBase()
{
    delete m_interruptMutex;
}

void ScriptEngineBase::setGraphEditorFactory(std::shared_ptr<const GraphEditorFactory> factory)
{
    qRegisterMetaType<std::shared_ptr<const kelo::backend::GraphEditorFactory>>(
        "std::shared_ptr<const kelo::backend::GraphEditorFactory>");
    emit graphEditorFactoryChanged(factory);
}

void ScriptEngineBase::interruptRun(const QString& error)
{
    const QMutexLocker lock(m_interruptMutex);
    if (m_runDepth == 0 || !m_interruptError.isEmpty()) {
        return;
    }
    m_interruptError = error;
    m_jsEngine->setInterrupted(true);
    if (m_runStop) {
        m_runStop->requestStop(error.toStdString());
    }
}

namespace {

// The form of a run's result or thrown value. The conversion reads the value
// with the script's own code (its getters, the reader of its members), where
// an allocation may fail below the code the engine's JIT compiler made: it
// comes back here as std::bad_alloc, as from the run's own entry into the
// engine. What the conversion had made by then stays unreleased (its frames
// hold no lock), and the run builds the engine anew.
kelo::ScriptResult convertedResult(
    QJSEngine& engine, const QString& runId, const QJSValue& value, bool threw, const QString& documentGraphId)
{
    kelo::ScriptResult result;
    auto enter = [&] {
        result = threw ? processThrownValue(engine, runId, value, documentGraphId)
                       : processResult(engine, runId, value, documentGraphId);
    };
    enterEngineResumably(*engine.handle(), enter);
    return result;
}

// A run stopped with the run it runs inside ends with this error until that
// run's own reason can be read.
const QString enclosingStopError = QStringLiteral("Error: Interrupted: the enclosing run was stopped");

// For the length of an engine's outermost run: the run it runs inside, when
// stopped, interrupts it.
class EnclosingStopWatch {
public:
    EnclosingStopWatch(std::shared_ptr<nkcore::RunStop> enclosing, ScriptEngineBase& engine)
        : m_enclosing(std::move(enclosing))
    {
        if (m_enclosing) {
            // Runs under the enclosing stop's lock, at once when it was already
            // requested: it must not ask that stop for its reason.
            m_id = m_enclosing->onStop([&engine] { engine.interruptRun(enclosingStopError); });
        }
    }
    ~EnclosingStopWatch()
    {
        if (m_enclosing) {
            m_enclosing->removeOnStop(m_id);
        }
    }
    EnclosingStopWatch(const EnclosingStopWatch&) = delete;
    EnclosingStopWatch& operator=(const EnclosingStopWatch&) = delete;

    // Why the enclosing run was stopped; empty while it runs on.
    QString reason() const
    {
        return m_enclosing && m_enclosing->stopRequested() ? QString::fromStdString(m_enclosing->reason()) : QString();
    }

private:
    std::shared_ptr<nkcore::RunStop> m_enclosing;
    std::uint64_t m_id = 0;
};

} // namespace

template <class Run> kelo::ScriptResult ScriptEngineBase::guardedRun(const QString& runId, Run run)
{
    // The run of another engine this one runs inside, in the same thread (a
    // hook of the document graph inside the main engine's run): this run ends
    // with it, and its native work sees the same deadline.
    const std::shared_ptr<nkcore::RunStop> enclosing = nkcore::currentRunStop();
    std::shared_ptr<nkcore::RunStop> stop;
    bool begins = false;
    {
        const QMutexLocker lock(m_interruptMutex);
        if (m_runDepth++ == 0) {
            m_runStop = enclosing && enclosing->deadline() ? std::make_shared<nkcore::RunStop>(*enclosing->deadline())
                                                           : std::make_shared<nkcore::RunStop>();
            begins = true;
        }
        stop = m_runStop;
    }
    const EnclosingStopWatch enclosingStop(begins ? enclosing : nullptr, *this);
    if (begins) {
        emit runBegins();
    }
    const nkcore::ScopedRunStop runStop(std::move(stop));
    kelo::ScriptResult result;
    if (m_outOfMemory) {
        // A run inside the run that ran out of memory: the engine it would
        // run on is about to be replaced.
        result = kelo::ScriptResult { kelo::ScriptResult::Type::Error, runId,
            QStringLiteral("RangeError: Out of memory in an enclosing run"), QVariant(), m_currentDocumentGraphId };
    } else {
        // An allocation that fails in a native step of the engine ends the
        // run where the engine entered the step (takeFailedAllocation); one
        // that fails in the program's own part of the run (a conversion of
        // its arguments or of its result) unwinds to here. Either way the
        // JavaScript engine's own state is not unwound: running it again
        // could crash or compute nonsense.
        try {
            const EngineRunMark mark;
            result = run();
        } catch (const std::bad_alloc&) {
            m_outOfMemory = true;
        } catch (const std::length_error&) {
            // A standard container past its largest size.
            m_outOfMemory = true;
        }
        m_outOfMemory = takeFailedAllocation(*m_jsEngine) || m_outOfMemory;
        if (m_outOfMemory) {
            // Also where a run inside this one ran out of memory: this one
            // has nothing to go on with either.
            result = kelo::ScriptResult { kelo::ScriptResult::Type::Error, runId,
                QStringLiteral("RangeError: Out of memory"), QVariant(), m_currentDocumentGraphId };
            SPDLOG_ERROR("[js]: Out of memory in run {}; the JavaScript engine is built anew", runId.toStdString());
        }
    }
    bool outermost = false;
    {
        const QMutexLocker lock(m_interruptMutex);
        outermost = m_runDepth == 1;
    }
    if (m_outOfMemory && outermost) {
        rebuildJsEngine();
        m_outOfMemory = false;
    }
    // Read before the lock: the enclosing stop's callbacks take it.
    const QString enclosingReason = enclosingStop.reason();
    bool stopped = false;
    bool ended = false;
    {
        const QMutexLocker lock(m_interruptMutex);
        ended = m_runDepth == 1;
        if (m_runDepth == 1 && m_interruptError == enclosingStopError && !enclosingReason.isEmpty()) {
            m_interruptError = enclosingReason;
        }
        if (--m_runDepth == 0 && !m_interruptError.isEmpty()) {
            SPDLOG_ERROR("[js]: Run {} interrupted: {}", runId.toStdString(), m_interruptError.toStdString());
            result = kelo::ScriptResult { kelo::ScriptResult::Type::Error, runId, m_interruptError, QVariant(),
                m_currentDocumentGraphId };
            m_interruptError.clear();
            m_jsEngine->setInterrupted(false);
            stopped = true;
        }
        if (m_runDepth == 0) {
            m_runStop.reset();
        }
    }
    if (ended) {
        // A stopped run changes nothing: the graph goes back to where it was
        // when the run began.
        emit runEnded(stopped);
    }
    if (stopped) {
        // What the stopped run made (a buffer of gigabytes, say) stays in the engine's heap until
        // its next collection, which may be many runs away. Native work stopped part way (a
        // drawing, a conversion) may have freed gigabytes in blocks too small to go back to the
        // system on their own; the server would keep them. No run is left to interrupt.
        m_jsEngine->collectGarbage();
        ::malloc_trim(0);
    }
    return result;
}

void ScriptEngineBase::finishConstruction()
{
    prepareJsEngine();
    m_failAllocationIn = qEnvironmentVariable("KELO_TEST_FAIL_ALLOCATION_IN");
    connect(this, &ScriptEngineBase::documentGraphChanged, this, &ScriptEngineBase::setCurrentDocumentGraph);
}

void ScriptEngineBase::publish(const QString& path, QObject* object)
{
    m_published.emplace_back(path, object);
    registerScriptObject(m_rootValue, path, *m_jsEngine, object);
}

void ScriptEngineBase::prepareJsEngine()
{
    // The console object only: no translation or garbage collection functions.
    m_jsEngine->installExtensions(QJSEngine::ConsoleExtension);
    const ScriptValueLimits limits = configuredScriptValueLimits();
    fixValueLimits(*m_jsEngine, limits);
    installEngineGuards(
        *m_jsEngine, EngineGuardSettings { limits.maxValueBytes, maxConversionDepth, configuredMaxSourceWidth() });
    m_jsEngine->globalObject().setProperty(QStringLiteral("kelo"), m_rootValue);
    // The strings of the guards and the API leave a script's strings as much
    // room before a collection as in the engine without them.
    leaveCollectorRoom(*m_jsEngine);
}

void ScriptEngineBase::rebuildJsEngine()
{
    // Nothing may keep a value of the old engine: its heap goes with it.
    m_invokers.clear();
    m_modules.clear();
    m_rootValue = QJSValue();
    m_thrown = QJSValue();
    m_textReferencer.clear();
    m_moduleReferencer.clear();
    {
        // A time limit or a memory watch may interrupt from another thread.
        const QMutexLocker lock(m_interruptMutex);
        // Deleted first: the script objects are then free to be wrapped by
        // the new engine alone, which the objects find their engine by.
        delete m_jsEngine;
        m_jsEngine = newJsEngine(this);
    }
    m_rootValue = scriptFace(*m_jsEngine, m_root, QString());
    m_thrown = m_jsEngine->newObject();
    for (const auto& [path, object] : m_published) {
        registerScriptObject(m_rootValue, path, *m_jsEngine, object);
    }
    prepareJsEngine();
    SPDLOG_ERROR("[js]: The JavaScript engine was built anew after running out of memory; modules are loaded "
                 "again and values kept by earlier script runs are gone");
}

void ScriptEngineBase::setCurrentDocumentGraph(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph)
{
    m_currentDocumentGraph = documentGraph;
    m_currentDocumentGraphId = documentGraphIdentity(m_currentDocumentGraph);
}

QJSValue& ScriptEngineBase::invoker(int arity)
{
    const std::size_t index = static_cast<std::size_t>(std::min(arity, maxInvokerArity + 1));
    if (m_invokers.size() <= index) {
        m_invokers.resize(index + 1);
    }
    QJSValue& invoker = m_invokers[index];
    if (invoker.isUndefined()) {
        const QString source = arity > maxInvokerArity ? applyInvokerSource : invokerSource(arity);
        invoker = m_jsEngine->evaluate(source).call({ m_thrown });
    }
    return invoker;
}

QJSValue ScriptEngineBase::call(const QJSValue& function, const QVariantList& arguments, bool& threw)
{
    if (nestedTooDeep(arguments)) {
        threw = true;
        return m_jsEngine->newErrorObject(QJSValue::RangeError,
            QStringLiteral("An argument is nested deeper than %1 levels").arg(maxConversionDepth));
    }
    QJSValueList values = processArgumentList(*m_jsEngine, arguments);
    QJSValueList callArguments { function };
    if (values.size() > maxInvokerArity) {
        QJSValue array = m_jsEngine->newArray(static_cast<uint>(values.size()));
        for (int i = 0; i < values.size(); ++i) {
            array.setProperty(static_cast<quint32>(i), values.at(i));
        }
        callArguments.append(array);
    } else {
        callArguments.append(values);
    }
    QJSValue& invoke = invoker(values.size());
    QJSValue value;
    auto enter = [&] { value = invoke.call(callArguments); };
    enterEngineResumably(*m_jsEngine->handle(), enter);
    threw = value.strictlyEquals(m_thrown);
    if (threw) {
        value = m_thrown.property(QStringLiteral("value"));
        m_thrown.deleteProperty(QStringLiteral("value"));
    }
    return value;
}

QJSValue ScriptEngineBase::importModule(const QString& modulePath)
{
    const QString path = importPath(modulePath);
    if (const auto found = m_modules.constFind(path); found != m_modules.constEnd()) {
        return *found;
    }
    // A module too wide for the compiler, or importing one, would end the
    // program, as such a source of eval.
    if (const SourceRefusal refusal = measureModules(*m_jsEngine, path, configuredMaxSourceWidth());
        refusal.type != SourceRefusal::Type::none) {
        return m_jsEngine->newErrorObject(
            refusal.type == SourceRefusal::Type::syntax ? QJSValue::SyntaxError : QJSValue::RangeError,
            refusal.message);
    }
    QJSValue module = kelo::backend::importModule(*m_jsEngine, path);
    // A failed import is tried again next time: the file may have appeared.
    if (!module.isError()) {
        m_modules.insert(path, module);
    }
    return module;
}

void ScriptEngineBase::onRunScript(const QString& runId, const QString& script, const QVariantList& arguments)
{
    emit scriptResult(guardedRun(runId, [&] { return runScriptText(runId, script, arguments); }));
    releaseLargeInput(2 * static_cast<qint64>(script.size()) + approximateBytes(arguments));
}

void ScriptEngineBase::releaseLargeInput(qint64 inputBytes)
{
    // The engine would keep the copies of a large input until its next
    // collection, which may be many runs away.
    if (inputBytes > largeInputBytes) {
        m_jsEngine->collectGarbage();
    }
}

kelo::ScriptResult ScriptEngineBase::runScriptText(
    const QString& runId, const QString& script, const QVariantList& arguments)
{
    m_currentReferencer = &m_textReferencer;

    kelo::ScriptResult result;
    // The compiler would end the program on a text too wide or with a yield
    // outside a generator's own body, as on such a source of eval. The text
    // is compiled once, as it is run: with a last statement that sets the
    // flag (a var statement leaves the text's completion value as it is).
    MeasuredScript measured(*m_jsEngine,
        script + QStringLiteral("\n;var ") + completedFlag + QStringLiteral(" = true;"), runId,
        configuredMaxSourceWidth());
    if (const SourceRefusal& refusal = measured.refusal(); refusal.type != SourceRefusal::Type::none) {
        const QString name = refusal.type == SourceRefusal::Type::syntax ? QStringLiteral("SyntaxError: ")
                                                                         : QStringLiteral("RangeError: ");
        return kelo::ScriptResult { kelo::ScriptResult::Type::Error, runId, name + refusal.message, QVariant(),
            m_currentDocumentGraphId };
    }
    // Parse first, behind a statement that throws before anything of the text
    // runs: a syntax error comes back exactly as from the run itself, and the
    // run below may then add a last statement without changing the parser's
    // messages. The text starts in line 1 either way.
    const QJSValue syntaxError = syntaxCheck(*m_jsEngine, runId, script);
    if (!syntaxError.isNull()) {
        // Incomplete where more input may complete the text (the shell waits
        // for it), as the engine's own parser reads it.
        if (endsTooEarly(script)) {
            result = kelo::ScriptResult { kelo::ScriptResult::Type::Incomplete, runId, QString(), QVariant(),
                m_currentDocumentGraphId };
        } else {
            result = convertedResult(*m_jsEngine, runId, syntaxError, false, m_currentDocumentGraphId);
        }
    } else {
        QJSValue global = m_jsEngine->globalObject();
        global.setProperty(completedFlag, false);
        const QJSValue value = measured.run();
        if (!global.property(completedFlag).toBool()) {
            result = convertedResult(*m_jsEngine, runId, value, true, m_currentDocumentGraphId);
        } else if (value.isCallable()) {
            bool threw = false;
            const QJSValue returned = call(value, arguments, threw);
            result = convertedResult(*m_jsEngine, runId, returned, threw, m_currentDocumentGraphId);
        } else if (arguments.isEmpty()) {
            result = convertedResult(*m_jsEngine, runId, value, false, m_currentDocumentGraphId);
        } else {
            result = kelo::ScriptResult { kelo::ScriptResult::Type::ScriptInvalid, runId,
                QStringLiteral("Arguments provided but script is not callable"), QVariant(), m_currentDocumentGraphId };
        }
    }
    return result;
}

kelo::ScriptResult ScriptEngineBase::runScriptModule(
    const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& arguments)
{
    return guardedRun(runId, [&] { return runModuleFunction(runId, modulePath, functionName, arguments); });
}

kelo::ScriptResult ScriptEngineBase::runModuleFunction(
    const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& arguments)
{
    m_moduleReferencer.clear();
    m_currentReferencer = &m_moduleReferencer;

    const QJSValue module = importModule(modulePath);
    if (module.isError()) {
        // A module that does not load (a syntax error, a failed import) says
        // why, rather than that the function is missing.
        const int line = module.property(QStringLiteral("lineNumber")).toInt();
        QString error = QStringLiteral("In script \"") + modulePath + QLatin1Char('"');
        if (line > 0) {
            error += QStringLiteral(" at line ") + QString::number(line) + QLatin1Char(':')
                + QString::number(module.property(QStringLiteral("columnNumber")).toInt());
        }
        error += QStringLiteral(": ") + module.toString();
        SPDLOG_ERROR("ScriptEngine: Cannot load module \"{}\": {}", modulePath.toStdString(), error.toStdString());
        return kelo::ScriptResult { kelo::ScriptResult::Type::ModuleInvalid, runId, std::move(error), QVariant(),
            m_currentDocumentGraphId };
    }
    const QJSValue function = module.property(functionName);
    if (!function.isCallable()) {
        // The name comes from the caller (a request's body): the message
        // quotes no more of it than a name needs.
        const QString name = namePrefix(functionName);
        SPDLOG_ERROR("ScriptEngine: Cannot call function \"{}\" in module \"{}\": {}", name.toStdString(),
            modulePath.toStdString(), module.toString().toStdString());
        return kelo::ScriptResult { kelo::ScriptResult::Type::ModuleInvalid, runId,
            QStringLiteral("Function <") + name + QStringLiteral("> not found in module <") + modulePath
                + QStringLiteral(">."),
            QVariant(), m_currentDocumentGraphId };
    }
    bool threw = false;
    const QJSValue value = call(function, arguments, threw);
    if (!m_failAllocationIn.isEmpty() && functionName == m_failAllocationIn) {
        throw std::bad_alloc();
    }
    return convertedResult(*m_jsEngine, runId, value, threw, m_currentDocumentGraphId);
}

bool ScriptEngineBase::preloadModule(const QString& modulePath)
{
    bool loaded = false;
    static_cast<void>(guardedRun(QString(), [&] {
        m_moduleReferencer.clear();
        m_currentReferencer = &m_moduleReferencer;
        loaded = !importModule(modulePath).isError();
        return kelo::ScriptResult { kelo::ScriptResult::Type::Success, QString(), QString(), QVariant(),
            m_currentDocumentGraphId };
    }));
    return loaded;
}

void ScriptEngineBase::onRunScriptModule(
    const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& arguments)
{
    const JsTables* tables = findChild<JsTables*>(QString(), Qt::FindDirectChildrenOnly);
    const std::optional<ConfigurationStamp> stamp = arguments.isEmpty() && functionName == QStringLiteral("run")
        ? ConfigurationStamp::of(modulePath, tables, m_version)
        : std::nullopt;
    if (stamp && stamp->recorded()) {
        // What the configuration returns, without compiling its modules.
        emit scriptResult(kelo::ScriptResult {
            kelo::ScriptResult::Type::Success, runId, QString(), QVariant(QVariantMap()), m_currentDocumentGraphId });
        return;
    }
    kelo::ScriptResult result = runScriptModule(runId, modulePath, functionName, arguments);
    if (stamp && result.type == kelo::ScriptResult::Type::Success) {
        stamp->recordIfUnchanged(*tables);
    }
    emit scriptResult(std::move(result));
    releaseLargeInput(approximateBytes(arguments));
}

void ScriptEngineBase::onDatabaseTablesChanged(
    const kelo::rowapi::AnyTables& anyTables, const kelo::DbStateMap& dbStateMap)
{
    emit databaseTablesChanged(anyTables, dbStateMap);
}

void ScriptEngineBase::onReleaseMemory()
{
    {
        const QMutexLocker lock(m_interruptMutex);
        if (m_runDepth > 0) {
            return;
        }
    }
    m_jsEngine->collectGarbage();
    ::malloc_trim(0);
}

void ScriptEngineBase::onPrintFunctionCallProfile()
{
    if (m_profile.empty()) {
        return;
    }
    // The program may end without running destructors: flush.
    std::clog << "Function call profile of invokables:\n" << formatFunctionCallProfile(m_profile) << std::flush;
}

void ScriptEngineBase::onThrowError(const QString& message)
{
    SPDLOG_ERROR("[js]: {}", message.toStdString());
    m_jsEngine->throwError(message);
}

} // namespace kelo::backend
