#pragma once
// What the command-line state machine asks of its owner: the guards that
// depend on options and on the server, and every action with an effect
// outside the machine's data (signals, console output, the server). The
// machine gets it injected, so its table runs without a backend.

#include "returncode.h"
#include "serverscriptrequest.h"

#include <kelo/scripting/scriptengineresult.h>

#include <QString>

namespace kelo::cli {

class CliFsmActions {
public:
    CliFsmActions() = default;
    CliFsmActions(const CliFsmActions&) = delete;
    CliFsmActions& operator=(const CliFsmActions&) = delete;
    virtual ~CliFsmActions();

    // Guards.
    // "configuration.js", else "src/cli_configuration.js", resolves.
    virtual bool configScriptAvailable() = 0;
    virtual bool serverModeRequested() = 0;
    virtual bool moduleModeRequested() = 0;
    // Option module has exactly one value, and it resolves.
    virtual bool moduleSelectionValid() = 0;
    // io-stream mode, or a listening acceptor.
    virtual bool serverReady() = 0;

    // Start-up and table storage.
    virtual void reportVersion() = 0;
    // Announces the script locations and asks the backend to connect to the
    // table storage; returns the database name (option db-name, or empty).
    virtual QString setUpStorageConnection() = 0;
    virtual void replyDatabaseName(const QString& databaseName) = 0;
    // Hands the command-line arguments to the backend and starts the
    // configuration script.
    virtual void runConfigScript() = 0;
    // Hands the command-line arguments to the backend and reports that no
    // configuration script exists.
    virtual void reportConfigScriptMissing() = 0;

    // Interactive shell.
    virtual void requestInputLine() = 0;
    virtual void setPrompt(const QString& prompt) = 0;
    // Runs shell script text under the next run id.
    virtual void runShellScript(const QString& script) = 0;
    // A line that leaves the shell's text open, kept without a run: it uses
    // up the run id that its run would have had.
    virtual void holdShellLine() = 0;
    virtual void printShellResult(const kelo::ScriptResult& result) = 0;

    // Module run.
    virtual void runModule() = 0;
    // Says why the module selection is unusable; the run's return code for it:
    // FileError for a module found nowhere, UnspecifiedError for a selection
    // of more or fewer than one module.
    virtual ReturnCode reportModuleSelection() = 0;
    virtual void printModuleResult(const kelo::ScriptResult& result) = 0;

    // Server.
    virtual void startServer() = 0;
    virtual void requestServerInput() = 0;
    virtual void answerGetRequest(const QString& path) = 0;
    virtual void answerServerError(int status) = 0;
    virtual void startServerScript(const ServerScriptRequest& request) = 0;
    virtual void answerServerScript(const kelo::ScriptResult& result) = 0;
    virtual void closeConnectionOnDemand() = 0;

    // The end of every run: logs, prints the profile, waits and asks the
    // application to exit with the code.
    virtual void endRun(int exitCode) = 0;
};

} // namespace kelo::cli
