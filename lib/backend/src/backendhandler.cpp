#include <kelo/backend/backendhandler.h>
#include <kelo/graphhandler/handlergrapheditor.h>
#include <kelo/graphhandler/workstepdispatchcode.h>
#include <kelo/scripting/jstables.h>
#include <kelo/storage/database.h>
#include <nkcore/nkexception.h>

#include <QMetaObject>

#include <spdlog/spdlog.h>

#include <memory>
#include <optional>
#include <utility>

namespace kelo::backend {

namespace {

// Deeply nested values are walked recursively by the script engine itself
// (JSON, conversions to native values): the script thread gets room for
// tens of thousands of levels rather than the usual 8 MiB. Untouched pages
// cost no memory.
constexpr nkqtbase::ThreadStackSize scriptThreadStack { 512U << 20U };

} // namespace

BackendHandler::BackendHandler(bool threaded, bool profile, QStringList profileFunctions, QString applicationName,
    kelo::ProgramVersion programVersion, QObject* parent)
    : QObject(parent)
    , m_database(new Database(threaded, applicationName, programVersion, this))
{
    // The engine is set up completely in this thread before its own thread
    // starts: the start orders all of it before the engine's first event,
    // where a queued hand-over would be ordered only inside Qt's event queue
    // (which the thread sanitizer cannot see).
    auto prepared = std::make_unique<MainScriptEngine>(
        threaded, profile, std::move(profileFunctions), std::optional<kelo::ProgramVersion>(programVersion), nullptr);
    // The graph manipulator's edits run on document graph handlers with the
    // program's work-step code.
    prepared->setGraphEditorFactory(
        std::make_shared<HandlerGraphEditorFactory>(std::make_shared<const cam::WorkStepDispatchCode>()));
    m_tables = prepared->findChild<JsTables*>(QString(), Qt::FindDirectChildrenOnly);
    m_scriptEngineThread
        = new nkqtbase::ObjectThread<MainScriptEngine>(scriptThreadStack, threaded, this, std::move(prepared));
    MainScriptEngine* engine = m_scriptEngineThread->object();
    // The engine's signals pass on in the engine's thread: a result does not
    // wait for this thread on its way to the front end, and all of them keep
    // their order (a run that quits is answered after the quit, as before).
    constexpr auto relay = Qt::DirectConnection;
    connect(engine, &ScriptEngineBase::undoPossible, this, &BackendHandler::undoPossible, relay);
    connect(engine, &ScriptEngineBase::redoPossible, this, &BackendHandler::redoPossible, relay);
    connect(engine, &ScriptEngineBase::backgroundThreadChange, this, &BackendHandler::backgroundThreadChange, relay);
    connect(engine, &ScriptEngineBase::documentGraphChanged, this, &BackendHandler::documentGraphChanged, relay);
    connect(engine, &ScriptEngineBase::scriptResult, this, &BackendHandler::scriptResult, relay);
    // By signature: the typed connect needs the argument types complete, and
    // the widget configuration and the GUI data are only declared here.
    connect(engine,
        SIGNAL(userInputRequest(
            kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)),
        this,
        SIGNAL(userInputRequest(
            kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)));
    connect(engine, SIGNAL(guiData(kelo::api::internal::GuiData)), this, SIGNAL(guiData(kelo::api::internal::GuiData)),
        relay);
    connect(engine, &ScriptEngineBase::quit, this, &BackendHandler::quit, relay);
    connect(this, &BackendHandler::printFunctionCallProfile, engine, &ScriptEngineBase::onPrintFunctionCallProfile);
    connect(this, &BackendHandler::runScript, engine, &ScriptEngineBase::onRunScript);
    connect(this, &BackendHandler::runScriptModule, engine, &ScriptEngineBase::onRunScriptModule);
    connect(this, &BackendHandler::commandLineArguments, engine, &ScriptEngineBase::setCommandLineArguments);
    connect(this, &BackendHandler::scriptLocationsChanged, engine, &ScriptEngineBase::scriptLocationsChanged);
    // The embedded local store offers the database the user names (option
    // db-name); the front end announces it with the script locations, before
    // it starts the storage.
    connect(this, &BackendHandler::scriptLocationsChanged, m_database,
        [database = m_database](
            const kelo::ScriptLocations& locations) { database->setLocalDatabaseName(locations.databaseName); });
}

BackendHandler::~BackendHandler() = default;

void BackendHandler::onEstablishServerConnections(const kelo::DatabaseConfig& databaseConfig, bool /*useDbdevServer*/)
{
    MainScriptEngine* engine = m_scriptEngineThread->object();
    // Queued although the Database shares this thread: its signals reach the
    // front end only after the Database's current step has returned.
    connect(m_database, &Database::fatalError, this, &BackendHandler::databaseFatalError, Qt::QueuedConnection);
    connect(
        m_database, &Database::recoverableError, this, &BackendHandler::databaseRecoverableError, Qt::QueuedConnection);
    connect(m_database, &Database::accessDenied, this, &BackendHandler::databaseAccessDenied, Qt::QueuedConnection);
    connect(m_database, &Database::proxyAuthRequired, this, &BackendHandler::databaseProxyAuthRequired,
        Qt::QueuedConnection);
    connect(
        m_database, &Database::eulaVersionInfo, this, &BackendHandler::databaseEulaVersionInfo, Qt::QueuedConnection);
    connect(m_database, &Database::loginRequired, this, &BackendHandler::databaseLoginRequired, Qt::QueuedConnection);
    connect(m_database, &Database::working, this, &BackendHandler::databaseWorking, Qt::QueuedConnection);
    connect(m_database, &Database::syncComplete, this, &BackendHandler::databaseSyncComplete, Qt::QueuedConnection);
    connect(m_database, &Database::logo, this, &BackendHandler::databaseSplashScreenLogo, Qt::QueuedConnection);
    connect(m_database, &Database::permissionsChanged, this, &BackendHandler::databasePermissionsChanged,
        Qt::QueuedConnection);
    connect(m_database, &Database::clientVersionError, this, &BackendHandler::databaseClientVersionError,
        Qt::QueuedConnection);
    connect(
        m_database, &Database::initialTables, engine, &ScriptEngineBase::databaseTablesChanged, Qt::QueuedConnection);
    connect(m_database, &Database::permissionsChanged, engine, &ScriptEngineBase::databasePermissionsChanged,
        Qt::QueuedConnection);
    connect(engine, &ScriptEngineBase::setDatabaseTables, m_database, &Database::onSetTables);
    if (m_tables != nullptr) {
        // Direct: a committing script waits for this answer in its own thread,
        // so the answer cannot be queued behind it.
        connect(m_database, &Database::tablesStored, m_tables, &JsTables::onTablesStored, Qt::DirectConnection);
        connect(m_database, &Database::tablesNotStored, m_tables, &JsTables::onTablesNotStored, Qt::DirectConnection);
        m_tables->setStoreAttached(true);
    }
    connect(this, &BackendHandler::loginChanged, m_database, &Database::onLoginChanged);
    connect(this, &BackendHandler::eulaAccepted, m_database, &Database::onEulaAccepted);
    connect(this, &BackendHandler::requestEulaVersion, m_database, &Database::onEulaVersionRequested);

    try {
        m_database->establishServerConnections(databaseConfig);
    } catch (const NKexception& e) {
        // Nothing may leave a slot into the event loop; the front end learns of
        // the failure as of any other that ends the storage, and as late.
        spdlog::error("{}", e.what());
        QMetaObject::invokeMethod(
            this, [this, message = QString::fromStdString(e.what())] { emit databaseFatalError(message); },
            Qt::QueuedConnection);
    }
}

void BackendHandler::onRunScript(const QString& runId, const QString& script, const QVariantList& args)
{
    emit runScript(runId, script, args);
}

void BackendHandler::onRunScriptModule(
    const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& args)
{
    emit runScriptModule(runId, modulePath, functionName, args);
}

} // namespace kelo::backend
