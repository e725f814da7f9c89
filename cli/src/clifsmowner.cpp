#include "clifsmowner.h"

#include "clioptions.h"
#include "ctrlcwatch.h"
#include "fileserving.h"
#include "inputlinehandler.h"
#include "processmemory.h"
#include "programversiontext.h"
#include "requestorigin.h"
#include "runtimelimits.h"
#include "scriptresultjson.h"
#include "serverconnection.h"
#include "serverrequest.h"
#include "servicemodules.h"
#include "terminationsignals.h"

#include <kelo/backend/backendhandler.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/storage/tablecache.h>
#include <nkqtbase/objectthread.h>

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <malloc.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace kelo::cli {

namespace {

constexpr std::uint16_t defaultPort = 8193;
const QString serverRunId = QStringLiteral("serverRequest");
const QString defaultFunctionName = QStringLiteral("run");
// Anything else is an explicit choice of the user (option listen-address).
const QString defaultListenAddress = QStringLiteral("127.0.0.1");
// Growth beyond the size after the last trim that has the freed memory
// trimmed, and how long after the answer.
constexpr std::int64_t trimGrowthBytes = std::int64_t(64) << 20;
constexpr std::chrono::milliseconds trimDelay { 100 };

void writeToStdout(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

} // namespace

void answerUserInputRequest(QMutex* mutex, QWaitCondition* waitCondition)
{
    mutex->lock();
    waitCondition->wakeAll();
    mutex->unlock();
}

std::uint16_t serverPort(const std::optional<std::int32_t>& option)
{
    if (!option) {
        return defaultPort;
    }
    if (*option < 1 || *option > 65535) {
        spdlog::warn("{}Expecting a port number from 1 to 65535. Got {}. Using port {}.",
            clOptionUsagePrefix(portOption()), *option, defaultPort);
        return defaultPort;
    }
    return static_cast<std::uint16_t>(*option);
}

CliFsmOwner::CliFsmOwner(bool multiThreaded, std::unique_ptr<QCommandLineParser> parser, QString applicationName,
    const kelo::ProgramVersion& programVersion, QObject* parent)
    : QObject(parent)
    , m_multiThreaded(multiThreaded)
    , m_parser(std::move(parser))
    , m_applicationName(std::move(applicationName))
    , m_programVersion(programVersion)
    , m_profileWritten(std::make_shared<QSemaphore>(0))
{
    const QStringList profileFunctions = m_parser->values(profileFuncOption());
    const bool profile = m_parser->isSet(profileOption());
    m_backendThread = new nkqtbase::ObjectThread<kelo::backend::BackendHandler>(
        m_multiThreaded, this, m_multiThreaded, profile, profileFunctions, m_applicationName, m_programVersion);
    m_lineHandler = new InputLineHandler(this);
    m_server = std::make_unique<ServerConnection>();
    m_runWatch = std::make_unique<RunWatch>(m_residentMemory, [this](const QString& reason) { interruptRun(reason); });
    m_ctrlC = new CtrlCWatch(this);
    m_trimTimer = new QTimer(this);
    m_trimTimer->setSingleShot(true);
    m_trimTimer->setInterval(trimDelay);
    connect(m_trimTimer, &QTimer::timeout, this, [this] {
        // The engine's values of the request stay in its heap until it
        // collects: it trims after that, this thread what it freed itself.
        emit releaseMemory();
        ::malloc_trim(0);
        m_memoryAfterTrim = std::min(m_memoryAfterTrim, m_residentMemory.bytes());
    });
    m_fsm = std::make_unique<CliFsmImplT>(static_cast<CliFsmActions&>(*this));
    // The start actions already emit: every connection exists before.
    connectSignals();
    // Each Start takes one step of the start-up: Init -> Starting -> WaitForDatabase.
    while (m_fsm->state() == CliState::Init || m_fsm->state() == CliState::Starting) {
        m_fsm->process(event::Start {});
    }
    endOnTerminationSignals([this](const char* signalName) { endBySignal(signalName); });
}

CliFsmOwner::~CliFsmOwner() = default;

void CliFsmOwner::connectSignals()
{
    kelo::backend::BackendHandler* backend = m_backendThread->object();

    connect(
        this, &CliFsmOwner::quit, QCoreApplication::instance(), [](int code) { QCoreApplication::exit(code); },
        Qt::QueuedConnection);
    connect(this, &CliFsmOwner::establishServerConnections, backend,
        &kelo::backend::BackendHandler::onEstablishServerConnections, Qt::QueuedConnection);
    connect(
        this, &CliFsmOwner::loginChanged, backend, &kelo::backend::BackendHandler::loginChanged, Qt::QueuedConnection);
    if (m_multiThreaded) {
        // Straight on to the script engine's queue: a request does not wait
        // for the backend's thread as well.
        kelo::backend::ScriptEngineBase* engine = backend->scriptEngine();
        connect(
            this, &CliFsmOwner::runScript, engine, &kelo::backend::ScriptEngineBase::onRunScript, Qt::QueuedConnection);
        connect(this, &CliFsmOwner::runScriptModule, engine, &kelo::backend::ScriptEngineBase::onRunScriptModule,
            Qt::QueuedConnection);
        // The profile request takes the same way, and the marker that follows
        // it (waitForFunctionCallProfile) a connection made once: a call
        // posted for it would leave its slot object to be freed by whichever
        // thread lets go of it last, ordered only by Qt's own reference count,
        // which the thread sanitizer cannot see.
        connect(this, &CliFsmOwner::printFunctionCallProfile, engine,
            &kelo::backend::ScriptEngineBase::onPrintFunctionCallProfile, Qt::QueuedConnection);
        connect(
            this, &CliFsmOwner::functionCallProfileMarker, engine, [written = m_profileWritten] { written->release(); },
            Qt::QueuedConnection);
    } else {
        // One thread: the run must start from the event loop, not inside the
        // state machine's action.
        connect(
            this, &CliFsmOwner::runScript, backend, &kelo::backend::BackendHandler::onRunScript, Qt::QueuedConnection);
        connect(this, &CliFsmOwner::runScriptModule, backend, &kelo::backend::BackendHandler::onRunScriptModule,
            Qt::QueuedConnection);
    }
    // Queued in either mode: the engine collects between runs, never inside
    // this thread's answer.
    connect(this, &CliFsmOwner::releaseMemory, backend->scriptEngine(),
        &kelo::backend::ScriptEngineBase::onReleaseMemory, Qt::QueuedConnection);
    connect(
        this, &CliFsmOwner::scriptLocationsChanged, backend, &kelo::backend::BackendHandler::scriptLocationsChanged);
    if (!m_multiThreaded) {
        connect(this, &CliFsmOwner::printFunctionCallProfile, backend,
            &kelo::backend::BackendHandler::printFunctionCallProfile);
    }

    connect(
        backend, &kelo::backend::BackendHandler::backgroundThreadChange, this, &CliFsmOwner::onBackgroundThreadChange);
    connect(backend, &kelo::backend::BackendHandler::scriptResult, this, &CliFsmOwner::onScriptResult);
    // By signature: the widget configuration is only declared. Direct: the
    // answer runs in the script's thread, which waits for it.
    connect(backend,
        SIGNAL(userInputRequest(
            kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)),
        this,
        SLOT(onUserInputRequest(
            kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)),
        Qt::DirectConnection);
    connect(backend, &kelo::backend::BackendHandler::quit, this, &CliFsmOwner::onScriptQuit);
    connect(
        backend, &kelo::backend::BackendHandler::databaseFatalError, this, &CliFsmOwner::onDatabaseServerInternalError);
    connect(backend, &kelo::backend::BackendHandler::databaseRecoverableError, this,
        &CliFsmOwner::onDatabaseServerInternalError);
    connect(backend, &kelo::backend::BackendHandler::databaseAccessDenied, this, &CliFsmOwner::onDatabaseAccessDenied);
    connect(
        backend, &kelo::backend::BackendHandler::databaseLoginRequired, this, &CliFsmOwner::onDatabaseLoginRequired);
    connect(backend, &kelo::backend::BackendHandler::databaseSyncComplete, this, &CliFsmOwner::onDatabaseSyncComplete);
    connect(backend, &kelo::backend::BackendHandler::databaseClientVersionError, this,
        &CliFsmOwner::onDatabaseClientVersionError);

    connect(m_lineHandler, &InputLineHandler::quit, this, &CliFsmOwner::onQuit);
    connect(this, &CliFsmOwner::getInputLine, m_lineHandler, &InputLineHandler::onGetInputLine, Qt::QueuedConnection);
    connect(m_lineHandler, &InputLineHandler::inputLine, this, &CliFsmOwner::onInputLine);
    connect(this, &CliFsmOwner::getServerInput, this, &CliFsmOwner::onGetServerInput, Qt::QueuedConnection);
    connect(
        m_ctrlC, &CtrlCWatch::pressed, this, [this] { interruptRun(QStringLiteral("Error: Interrupted by Ctrl+C")); });
}

void CliFsmOwner::watchRun(std::optional<std::chrono::milliseconds> timeLimit, std::int64_t memoryLimit)
{
    m_runWatch->watch(timeLimit, memoryLimit);
}

void CliFsmOwner::endRunWatch()
{
    m_runWatch->end();
    m_ctrlC->disarm();
}

void CliFsmOwner::interruptRun(const QString& reason)
{
    m_backendThread->object()->scriptEngine()->interruptRun(reason);
}

// Slots: one event each.

void CliFsmOwner::onInputLine(const std::string& line)
{
    m_fsm->process(event::InputLine { line });
}

void CliFsmOwner::onScriptResult(const kelo::ScriptResult& result)
{
    endRunWatch();
    m_answeringResult = true;
    m_fsm->process(event::ScriptFinished { result });
    m_answeringResult = false;
    if (m_serverInputDue) {
        m_serverInputDue = false;
        onGetServerInput();
    }
}

void CliFsmOwner::onDatabaseLoginRequired(const kelo::LoginDataRequest& request)
{
    m_fsm->process(event::DatabaseLoginRequired { request });
}

void CliFsmOwner::onDatabaseServerInternalError()
{
    m_fsm->process(event::DatabaseInternalError {});
}

void CliFsmOwner::onDatabaseAccessDenied()
{
    m_fsm->process(event::DatabaseAccessDenied {});
}

void CliFsmOwner::onDatabaseSyncComplete()
{
    m_fsm->process(event::DatabaseSyncComplete {});
}

void CliFsmOwner::onDatabaseClientVersionError(const kelo::ClientVersionError& error)
{
    m_fsm->process(event::ClientVersionRejected { error });
}

void CliFsmOwner::onBackgroundThreadChange(int delta)
{
    m_fsm->process(event::BackgroundThreadChange { delta });
}

void CliFsmOwner::onQuit(kelo::cli::ReturnCodes returnCodes)
{
    m_fsm->process(event::QuitRequest { returnCodes });
}

void CliFsmOwner::onScriptQuit()
{
    m_fsm->process(event::QuitRequest { ReturnCodes { ReturnCode::Success } });
}

void CliFsmOwner::onGetServerInput()
{
    // Each ready request asks once; the machine takes one when it waits for one.
    if (!m_awaitingServerInput) {
        return;
    }
    ServerRequest request;
    if (m_server->ioStream()) {
        request = m_server->readRequest();
    } else if (std::optional<ServerRequest> ready = m_server->takeRequest()) {
        request = std::move(*ready);
    } else {
        return;
    }
    m_awaitingServerInput = false;
    switch (request.kind) {
    case ServerRequestKind::get:
        m_fsm->process(event::ServerGetRequest { request.path });
        return;
    case ServerRequestKind::post:
        if (m_parser->isSet(passThroughOption())) {
            ServerScriptRequest script = passThroughRequest(request);
            std::string().swap(request.body);
            m_fsm->process(event::ServerScriptRequest { std::move(script) });
        } else {
            m_fsm->process(event::ServerScriptRequest {
                processServerRequest(std::move(request.body), m_scriptLocations, m_serviceModules) });
        }
        return;
    case ServerRequestKind::none:
        if (m_server->ioStream() && request.inputEnded) {
            m_fsm->process(event::ServerInputClosed {});
        } else {
            m_fsm->process(event::ServerScriptRequest {});
        }
        return;
    }
}

void CliFsmOwner::onUserInputRequest(const kelo::api::ui::WidgetConfig& /*config*/,
    std::optional<kelo::api::ui::WidgetResult>* /*resultOpt*/, QMutex* mutex, QWaitCondition* waitCondition)
{
    answerUserInputRequest(mutex, waitCondition);
}

// Guards.

bool CliFsmOwner::configScriptAvailable()
{
    return configScriptPath().has_value();
}

bool CliFsmOwner::serverModeRequested()
{
    return m_parser->isSet(serverOption());
}

bool CliFsmOwner::moduleModeRequested()
{
    return m_parser->isSet(moduleOption());
}

bool CliFsmOwner::moduleSelectionValid()
{
    return selectedModulePath().has_value();
}

bool CliFsmOwner::serverReady()
{
    return m_server->ioStream() || m_server->listening();
}

// Actions.

void CliFsmOwner::reportVersion()
{
    spdlog::info("{} ({})", m_applicationName.toStdString(), programVersionText(m_programVersion).toStdString());
}

QString CliFsmOwner::setUpStorageConnection()
{
    const QString databaseName = getClOptionValue<QString>(dbNameOption()).value_or(QString());
    m_scriptLocations = { databaseName, getClOptionValue<QString>(scriptDirOption()).value_or(QString()) };
    emit scriptLocationsChanged(m_scriptLocations);
    emit establishServerConnections(kelo::DatabaseConfig {}, false);
    return databaseName;
}

void CliFsmOwner::replyDatabaseName(const QString& databaseName)
{
    emit loginChanged(kelo::LoginDataReply::databaseName(databaseName));
}

void CliFsmOwner::handOverCommandLineArguments()
{
    spdlog::info("Database server online");
    emit m_backendThread->object()->commandLineArguments(
        m_parser->positionalArguments(), m_parser->values(scriptArgOption()));
}

void CliFsmOwner::runConfigScript()
{
    handOverCommandLineArguments();
    emit runScriptModule(nextRunId(), *configScriptPath(), defaultFunctionName, QVariantList());
}

void CliFsmOwner::reportConfigScriptMissing()
{
    handOverCommandLineArguments();
    spdlog::error("CliFsmImplT::runConfigScript(): Default configuration missing.");
}

void CliFsmOwner::requestInputLine()
{
    emit getInputLine();
}

void CliFsmOwner::setPrompt(const QString& prompt)
{
    m_lineHandler->setPrompt(prompt);
}

void CliFsmOwner::runShellScript(const QString& script)
{
    m_ctrlC->arm();
    watchRun(std::nullopt, configuredRunMemoryLimit());
    emit runScript(nextRunId(), script, QVariantList());
}

void CliFsmOwner::holdShellLine()
{
    nextRunId();
}

void CliFsmOwner::printShellResult(const kelo::ScriptResult& result)
{
    writeToStdout(toJson(result) + '\n');
    std::fflush(stdout);
}

void CliFsmOwner::runModule()
{
    QString functionName = defaultFunctionName;
    if (m_parser->isSet(functionOption())) {
        functionName = m_parser->value(functionOption());
    } else {
        spdlog::info("Using default function name \"{}\"", functionName.toStdString());
    }
    watchRun(configuredTimeLimit(moduleTimeLimitSettingKey, defaultModuleTimeLimitSeconds), configuredRunMemoryLimit());
    emit runScriptModule(QString(), *selectedModulePath(), functionName, QVariantList());
}

ReturnCode CliFsmOwner::reportModuleSelection()
{
    const QStringList values = m_parser->values(moduleOption());
    if (values.size() == 1) {
        // An existing file given by its own path is the common mistake: say
        // where the module was looked for and what names the folder.
        const QStringList candidates = kelo::scriptModuleCandidates(values.front(), m_scriptLocations);
        // A --script-dir given more than once, or empty, is read as absent
        // (its reader says so): the folder it was meant to name is not used.
        const qsizetype folders = m_parser->values(scriptDirOption()).size();
        std::string folder;
        if (!m_scriptLocations.customScriptDir.isEmpty()) {
            folder = "; --script-dir names the folder of script modules, and the module path is read relative to it";
        } else if (folders > 1) {
            folder = "; --script-dir was given " + std::to_string(folders)
                + " times, so no folder of script modules is used: it takes one folder";
        } else if (folders == 1) {
            folder = "; --script-dir was given empty, so no folder of script modules is used";
        } else {
            folder = "; no --script-dir was given, which names the folder of script modules";
        }
        spdlog::error("Script module not found: {} (looked at \"{}\"{})", values.front().toStdString(),
            candidates.join(QStringLiteral("\", \"")).toStdString(), folder);
        return ReturnCode::FileError;
    }
    spdlog::error("Expecting exactly one module path. Got {}", values.size());
    return ReturnCode::UnspecifiedError;
}

void CliFsmOwner::printModuleResult(const kelo::ScriptResult& result)
{
    QByteArray json = toJson(result);
    if (json.isEmpty() || !json.endsWith('\n')) {
        json += '\n';
    }
    writeToStdout(json);
    std::fflush(stdout);
}

void CliFsmOwner::startServer()
{
    // Read once, for both transports: a request must not cost a look into
    // the settings.
    m_serviceModules = configuredServiceModules();
    m_serverTimeLimit = configuredTimeLimit(serverTimeLimitSettingKey, defaultServerTimeLimitSeconds);
    m_memoryAfterTrim = m_residentMemory.bytes();
    m_runMemoryLimit = configuredRunMemoryLimit();
    const std::uint16_t port = serverPort(getClOptionValue<std::int32_t>(portOption()));
    m_server->setIoStream(m_parser->isSet(ioStreamOption()));
    if (m_server->ioStream()) {
        spdlog::info("Server started.  Listening to std::cin");
        return;
    }
    m_server->setAllowedOrigins(configuredAllowedOrigins());
    // Through the queued connection made once rather than a call posted per
    // request: a posted call's slot object is freed by whichever thread lets
    // go of it last, here the I/O thread after the slot has run, ordered only
    // by Qt's own reference count (which the thread sanitizer cannot see).
    m_server->setRequestReadyCallback([this] { emit getServerInput(); });
    m_server->listen(getClOptionValue<QString>(listenAddressOption()).value_or(defaultListenAddress), port);
}

void CliFsmOwner::requestServerInput()
{
    m_awaitingServerInput = true;
    // A socket server takes the next ready request right after the answer
    // (taking one never blocks); reading standard input may block, and
    // waits for its turn in the event queue.
    if (m_answeringResult && !m_server->ioStream()) {
        m_serverInputDue = true;
        return;
    }
    emit getServerInput();
}

void CliFsmOwner::answerGetRequest(const QString& path)
{
    const std::optional<QString> root = getClOptionValue<QString>(serverRootOption());
    if (!root) {
        spdlog::error("For now server root is mandatory but missing.");
        m_server->writeServerErrorResponse(404);
        return;
    }
    const std::optional<QString> prepared = prepareGetPath(path);
    if (!prepared) {
        m_server->writeServerErrorResponse(400);
        return;
    }
    m_server->writeGetRequestResponse(*root, *prepared);
}

void CliFsmOwner::answerServerError(int status)
{
    m_server->writeServerErrorResponse(status);
}

void CliFsmOwner::startServerScript(const ServerScriptRequest& request)
{
    watchRun(m_serverTimeLimit, m_runMemoryLimit);
    if (request.kind == ServerScriptRequest::Kind::script) {
        emit runScript(serverRunId, request.script, QVariantList());
        return;
    }
    emit runScriptModule(serverRunId, request.modulePath, request.functionName, request.args);
}

void CliFsmOwner::answerServerScript(const kelo::ScriptResult& result)
{
    // A temporary: its bytes go to the transport without a copy.
    m_server->writePostRequestResponse(toJson(result));
    // A request of many small values (a body of numbers, its parsed form,
    // its arguments, the engine's values made of them) frees them in blocks
    // too small to go back to the system by themselves: the server would keep
    // dozens of times the body after answering. A moment after an answer
    // that finds the server well above its smallest size after a trim, the
    // engine collects its heap and the freed memory is trimmed, so that an
    // idle server holds no more than an idle one.
    if (m_residentMemory.bytes() > m_memoryAfterTrim + trimGrowthBytes) {
        m_trimTimer->start();
    }
}

void CliFsmOwner::closeConnectionOnDemand()
{
    m_server->closeConnectionOnDemand();
}

void CliFsmOwner::endRun(int exitCode)
{
    spdlog::info("quitting");
    requestFunctionCallProfile();
    emit quit(exitCode);
}

void CliFsmOwner::endBySignal(const char* signalName)
{
    spdlog::info("{} received", signalName);
    spdlog::info("quitting");
    requestFunctionCallProfile();
    // main waits for them as well, after the event loop: the loop may never
    // return now.
    kelo::backend::finishTableCacheWrites();
}

void CliFsmOwner::requestFunctionCallProfile()
{
    if (m_profileRequested.exchange(true)) {
        return;
    }
    emit printFunctionCallProfile();
    waitForFunctionCallProfile();
}

// The profile is written by the script engine's thread when the request above
// reaches it. A marker sent the same way after it comes back once it is out
// (the engine runs its queue in order); the program waits for that marker,
// and for 100 ms at most, since an engine still busy with a run it was told
// to stop never answers.
void CliFsmOwner::waitForFunctionCallProfile()
{
    kelo::backend::BackendHandler* backend = m_backendThread->object();
    QThread* const here = QThread::currentThread();
    if (backend->thread() == here && backend->scriptEngine()->thread() == here) {
        return; // written already, by the signal itself
    }
    emit functionCallProfileMarker();
    if (!m_profileWritten->tryAcquire(1, 100)) {
        spdlog::debug("the function call profile was not written within 100 ms");
    }
}

// Helpers.

QString CliFsmOwner::nextRunId()
{
    return QString::number(m_runIdCounter++);
}

std::optional<QString> CliFsmOwner::configScriptPath() const
{
    if (std::optional<QString> path = kelo::findScriptModule(QStringLiteral("configuration.js"), m_scriptLocations)) {
        return path;
    }
    return kelo::findScriptModule(QStringLiteral("src/cli_configuration.js"), m_scriptLocations);
}

std::optional<QString> CliFsmOwner::selectedModulePath() const
{
    const QStringList values = m_parser->values(moduleOption());
    if (values.size() != 1) {
        return std::nullopt;
    }
    return kelo::findScriptModule(values.front(), m_scriptLocations);
}

QByteArray CliFsmOwner::toJson(const kelo::ScriptResult& result) const
{
    return scriptResultToJson(result, m_parser->isSet(compactOption()) ? JsonFormat::compact : JsonFormat::indented);
}

} // namespace kelo::cli
