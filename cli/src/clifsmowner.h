#pragma once
// The front end's one object: it owns the command-line state machine, the
// shell's line handler, the HTTP server and the backend handler in its object
// thread, turns every signal it receives into one event of the machine, and
// carries out the machine's actions.

#include "clifsm.h"
#include "clifsmactions.h"
#include "cloptionvalue.h"
#include "processmemory.h"
#include "returncode.h"
#include "runtimelimits.h"
#include "runwatch.h"

#include <kelo/base/programversion.h>
#include <kelo/scripting/scriptenginelocations.h>
#include <kelo/scripting/scriptengineresult.h>
#include <kelo/scripting/scriptenginesignaltypes.h>
#include <kelo/storage/clientversionerror.h>
#include <kelo/storage/databaseconfig.h>
#include <kelo/storage/logindatareply.h>
#include <kelo/storage/logindatarequest.h>

#include <QCommandLineParser>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QMutex;
class QSemaphore;
class QTimer;
class QWaitCondition;

namespace nkqtbase {
template <class ThreadObject> class ObjectThread;
} // namespace nkqtbase

namespace kelo::backend {
class BackendHandler;
} // namespace kelo::backend

namespace kelo::cli {

class CtrlCWatch;
class InputLineHandler;
class ServerConnection;

class CliFsmOwner : public QObject, private CliFsmActions {
    Q_OBJECT

public:
    // Starts the backend, makes every connection and takes the machine to
    // WaitForDatabase.
    CliFsmOwner(bool multiThreaded, std::unique_ptr<QCommandLineParser> parser, QString applicationName,
        const kelo::ProgramVersion& programVersion, QObject* parent = nullptr);
    ~CliFsmOwner() override;

    template <class T> std::optional<T> getClOptionValue(const QCommandLineOption& option) const
    {
        return kelo::cli::getClOptionValue<T>(*m_parser, option);
    }

signals:
    void establishServerConnections(const kelo::DatabaseConfig& databaseConfig, bool useDbdevServer);
    void loginChanged(const kelo::LoginDataReply& reply);
    void quit(int code);
    void printFunctionCallProfile();
    void runScript(const QString& runId, const QString& script, const QVariantList& args);
    void runScriptModule(
        const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& args);
    void getInputLine();
    void getServerInput();
    void scriptLocationsChanged(const kelo::ScriptLocations& scriptLocations);

private:
    // Follows the profile request into the engine's queue.
    Q_SIGNAL void functionCallProfileMarker();
    // Asks the script engine to give back what the answered runs left.
    Q_SIGNAL void releaseMemory();

public slots:
    void onInputLine(const std::string& line);
    void onScriptResult(const kelo::ScriptResult& result);
    void onDatabaseLoginRequired(const kelo::LoginDataRequest& request);
    void onDatabaseServerInternalError();
    void onDatabaseAccessDenied();
    void onDatabaseSyncComplete();
    void onDatabaseClientVersionError(const kelo::ClientVersionError& error);
    void onBackgroundThreadChange(int delta);
    void onGetServerInput();
    void onQuit(kelo::cli::ReturnCodes returnCodes);
    void onScriptQuit();

private slots:
    // Runs in the thread of the script that asks; answers at once, without a result.
    void onUserInputRequest(const kelo::api::ui::WidgetConfig& config,
        std::optional<kelo::api::ui::WidgetResult>* resultOpt, QMutex* mutex, QWaitCondition* waitCondition);

private:
    // CliFsmActions
    bool configScriptAvailable() override;
    bool serverModeRequested() override;
    bool moduleModeRequested() override;
    bool moduleSelectionValid() override;
    bool serverReady() override;
    void reportVersion() override;
    QString setUpStorageConnection() override;
    void replyDatabaseName(const QString& databaseName) override;
    void runConfigScript() override;
    void reportConfigScriptMissing() override;
    void requestInputLine() override;
    void setPrompt(const QString& prompt) override;
    void runShellScript(const QString& script) override;
    void holdShellLine() override;
    void printShellResult(const kelo::ScriptResult& result) override;
    void runModule() override;
    ReturnCode reportModuleSelection() override;
    void printModuleResult(const kelo::ScriptResult& result) override;
    void startServer() override;
    void requestServerInput() override;
    void answerGetRequest(const QString& path) override;
    void answerServerError(int status) override;
    void startServerScript(const ServerScriptRequest& request) override;
    void answerServerScript(const kelo::ScriptResult& result) override;
    void closeConnectionOnDemand() override;
    void endRun(int exitCode) override;

    void connectSignals();
    QString nextRunId();
    std::optional<QString> configScriptPath() const;
    std::optional<QString> selectedModulePath() const;
    void handOverCommandLineArguments();
    QByteArray toJson(const kelo::ScriptResult& result) const;
    // Watches the run that starts now: interrupted when it outlasts the time
    // limit or adds more than `memoryLimit` bytes to the program.
    void watchRun(std::optional<std::chrono::milliseconds> timeLimit, std::int64_t memoryLimit);
    void endRunWatch();
    void waitForFunctionCallProfile();
    // Asks the engine for the profile and waits for it, once in a run: the
    // end of the run and a termination signal may meet.
    void requestFunctionCallProfile();
    // The end of the run on SIGTERM or SIGINT, on the signal's thread: what
    // endRun does, and the table cache written out.
    void endBySignal(const char* signalName);
    void interruptRun(const QString& error);

    std::unique_ptr<CliFsmImplT> m_fsm;
    bool m_multiThreaded;
    std::unique_ptr<QCommandLineParser> m_parser;
    QString m_applicationName;
    kelo::ProgramVersion m_programVersion;
    nkqtbase::ObjectThread<kelo::backend::BackendHandler>* m_backendThread = nullptr;
    InputLineHandler* m_lineHandler = nullptr;
    std::int32_t m_runIdCounter = 0;
    std::unique_ptr<ServerConnection> m_server;
    // The machine waits for the next server request.
    bool m_awaitingServerInput = false;
    // A script's result is being answered; a request for the next server
    // input is taken up once that step is over, without a trip through the
    // event queue.
    bool m_answeringResult = false;
    bool m_serverInputDue = false;
    CtrlCWatch* m_ctrlC = nullptr;
    ResidentMemory m_residentMemory;
    // The time and memory of the run under way; ends before the backend.
    std::unique_ptr<RunWatch> m_runWatch;
    // Gives back what answered requests freed once the server has grown well
    // beyond its smallest size after a trim (at first, its size at the start).
    QTimer* m_trimTimer = nullptr;
    std::int64_t m_memoryAfterTrim = 0;
    // The server's settings, read when it starts.
    QStringList m_serviceModules;
    std::optional<std::chrono::milliseconds> m_serverTimeLimit;
    std::int64_t m_runMemoryLimit = defaultRunMemoryBytes;
    kelo::ScriptLocations m_scriptLocations;
    // Released by the engine's thread when the profile marker reaches it;
    // shared, since a marker that comes too late may come after this object.
    std::shared_ptr<QSemaphore> m_profileWritten;
    std::atomic<bool> m_profileRequested { false };
};

// Locks the mutex, wakes the waiting script and unlocks: every request for
// user input ends at once without a result.
void answerUserInputRequest(QMutex* mutex, QWaitCondition* waitCondition);

// The server's port: option port when it names one from 1 to 65535, else 8193.
std::uint16_t serverPort(const std::optional<std::int32_t>& option);

} // namespace kelo::cli
