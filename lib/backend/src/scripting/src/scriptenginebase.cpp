#include "jskeloenvironment.h"
#include "scriptengineconversion.h"
#include "scriptenginegraphidentity.h"

#include <kelo/js/resourcetrees.h>
#include <kelo/scripting/scriptenginebase.h>

#include <QJSEngine>
#include <QStringList>
#include <QUrl>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <iostream>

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

// Above this many arguments one invoker takes them as an array.
constexpr int maxInvokerArity = 16;

const QString applyInvokerSource = QStringLiteral(
    "(function (thrown) { return function (f, args) { try { return f.apply(undefined, args); } catch (e) { "
    "thrown.value = e; return thrown; } }; })");

// Set by the last statement of a script text run, so that a run that threw a
// value is told from one whose value it is.
const QString completedFlag = QStringLiteral("__keloScriptCompleted__");

// The JavaScript engine opens the embedded tree only through ":/…" paths.
QString importPath(const QString& modulePath)
{
    if (modulePath.startsWith(QLatin1String("qrc:"))) {
        return QLatin1Char(':') + QUrl(modulePath).path();
    }
    return modulePath;
}

} // namespace

ScriptEngineBase::ScriptEngineBase(bool threaded, bool profiling, QStringList profileFunctions,
    std::optional<kelo::ProgramVersion> version, QObject* parent)
    : QObject(parent)
    , m_jsEngine(new QJSEngine(this))
    , m_threaded(threaded)
    , m_profiling(profiling)
    , m_profileFunctions(std::move(profileFunctions))
    , m_version(version)
    , m_currentDocumentGraphId(documentGraphIdentity(nullptr))
{
    // The trees register themselves before main; naming them here keeps the
    // linker from dropping them.
    kelo::initResourceTrees();

    m_root = new JsKeloEnvironment(&m_currentReferencer, &m_profile, this);
    connect(m_root, &JsKeloEnvironment::throwErrorSignal, this, &ScriptEngineBase::onThrowError);
    connect(m_root, &JsKeloEnvironment::quitSignal, this, &ScriptEngineBase::quit);
    m_root->setVersion(m_version);
    m_root->setProfiling(m_profiling);
    m_rootValue = m_jsEngine->newQObject(m_root);
    m_thrown = m_jsEngine->newObject();
}

ScriptEngineBase::~ScriptEngineBase() = default;

void ScriptEngineBase::finishConstruction()
{
    // The console object only: no translation or garbage collection functions.
    m_jsEngine->installExtensions(QJSEngine::ConsoleExtension);
    m_jsEngine->globalObject().setProperty(QStringLiteral("kelo"), m_rootValue);
    connect(this, &ScriptEngineBase::documentGraphChanged, this, &ScriptEngineBase::setCurrentDocumentGraph);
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
    QJSValue value = invoker(values.size()).call(callArguments);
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
    QJSValue module = m_jsEngine->importModule(path);
    // A failed import is tried again next time: the file may have appeared.
    if (!module.isError()) {
        m_modules.insert(path, module);
    }
    return module;
}

void ScriptEngineBase::onRunScript(const QString& runId, const QString& script, const QVariantList& arguments)
{
    m_currentReferencer = &m_textReferencer;

    kelo::ScriptResult result;
    // Parse first, behind a statement that throws before anything of the text
    // runs: a syntax error comes back exactly as from the run itself, and the
    // run below may then add a last statement without changing the parser's
    // messages. The text starts in line 1 either way.
    const QJSValue syntaxCheck = m_jsEngine->evaluate(QStringLiteral("throw null;\n") + script, runId, 0);
    if (!syntaxCheck.isNull()) {
        result = processResult(*m_jsEngine, runId, syntaxCheck, m_currentDocumentGraphId);
    } else {
        QJSValue global = m_jsEngine->globalObject();
        global.setProperty(completedFlag, false);
        // A var statement leaves the text's completion value as it is.
        const QJSValue value = m_jsEngine->evaluate(
            script + QStringLiteral("\n;var ") + completedFlag + QStringLiteral(" = true;"), runId, 1);
        if (!global.property(completedFlag).toBool()) {
            result = processThrownValue(*m_jsEngine, runId, value, m_currentDocumentGraphId);
        } else if (value.isCallable()) {
            bool threw = false;
            const QJSValue returned = call(value, arguments, threw);
            result = threw ? processThrownValue(*m_jsEngine, runId, returned, m_currentDocumentGraphId)
                           : processResult(*m_jsEngine, runId, returned, m_currentDocumentGraphId);
        } else if (arguments.isEmpty()) {
            result = processResult(*m_jsEngine, runId, value, m_currentDocumentGraphId);
        } else {
            result = kelo::ScriptResult { kelo::ScriptResult::Type::ScriptInvalid, runId,
                QStringLiteral("Arguments provided but script is not callable"), QVariant(), m_currentDocumentGraphId };
        }
    }
    emit scriptResult(result);
}

kelo::ScriptResult ScriptEngineBase::runScriptModule(
    const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& arguments)
{
    m_moduleReferencer.clear();
    m_currentReferencer = &m_moduleReferencer;

    const QJSValue module = importModule(modulePath);
    const QJSValue function = module.property(functionName);
    if (!function.isCallable()) {
        SPDLOG_ERROR("ScriptEngine: Cannot call function \"{}\" in module \"{}\": {}", functionName.toStdString(),
            modulePath.toStdString(), module.toString().toStdString());
        return kelo::ScriptResult { kelo::ScriptResult::Type::ModuleInvalid, runId,
            QStringLiteral("Function <") + functionName + QStringLiteral("> not found in module <") + modulePath
                + QStringLiteral(">."),
            QVariant(), m_currentDocumentGraphId };
    }
    bool threw = false;
    const QJSValue value = call(function, arguments, threw);
    return threw ? processThrownValue(*m_jsEngine, runId, value, m_currentDocumentGraphId)
                 : processResult(*m_jsEngine, runId, value, m_currentDocumentGraphId);
}

void ScriptEngineBase::onRunScriptModule(
    const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& arguments)
{
    emit scriptResult(runScriptModule(runId, modulePath, functionName, arguments));
}

void ScriptEngineBase::onDatabaseTablesChanged(
    const kelo::rowapi::AnyTables& anyTables, const kelo::DbStateMap& dbStateMap)
{
    emit databaseTablesChanged(anyTables, dbStateMap);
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
