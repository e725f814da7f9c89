#include "clifsm.h"

#include "clioptions.h"
#include "databaseselection.h"
#include "returncode.h"
#include "shellprompt.h"

#include <spdlog/spdlog.h>

#include <iterator>
#include <utility>

namespace kelo::cli {

namespace {

using Context = CliFsmContext;
using ScriptType = kelo::ScriptResult::Type;

template <class Event> constexpr int on = cliEventIndex<Event>;
constexpr int completion = -1;

template <class Event> Event& payload(CliEvent& event)
{
    return std::get<Event>(event);
}

template <class Event> const Event& payload(const CliEvent& event)
{
    return std::get<Event>(event);
}

const kelo::ScriptResult& finishedResult(const CliEvent& event)
{
    return payload<event::ScriptFinished>(event).result;
}

bool succeeded(const CliEvent& event)
{
    return finishedResult(event).type == ScriptType::Success;
}

void add(Context& c, ReturnCode code)
{
    c.data.returnCodes |= code;
}

// "As in WaitForDatabase": every state that waits on the storage or a run ends
// the same way on an internal error of the table storage.
void internalError(Context& c, CliEvent& /*event*/)
{
    spdlog::error("Internal server error");
    add(c, ReturnCode::InternalError);
}

void addQuitCodes(Context& c, CliEvent& event)
{
    c.data.returnCodes |= payload<event::QuitRequest>(event).codes;
}

bool databaseNameUsable(Context& c, const CliEvent& event)
{
    const QStringList offered = offeredDatabaseNames(payload<event::DatabaseLoginRequired>(event).request);
    return selectDatabaseName(c.data.databaseName, offered).has_value();
}

// A pending text that no more input completes is a syntax error.
void printIncompleteScript(Context& c, const kelo::ScriptResult& result, const char* where)
{
    kelo::ScriptResult ended = result;
    ended.type = ScriptType::Error;
    ended.error = QStringLiteral("SyntaxError: Script incomplete ") + QLatin1String(where);
    c.actions.printShellResult(ended);
}

// The shell's text starts anew.
void clearPendingScript(Context& c)
{
    c.data.pendingScript.clear();
    c.data.pendingScan = PendingTextScan();
    c.data.pendingRunLength = 0;
}

// The shell's result: the pending text ends unless more input may complete it.
void showResult(Context& c, CliEvent& event)
{
    const kelo::ScriptResult& result = finishedResult(event);
    if (result.type != ScriptType::Success) {
        add(c, ReturnCode::ScriptError);
    }
    if (result.type == ScriptType::Incomplete) {
        c.actions.setPrompt(incompleteScriptPrompt(c.data.pendingScript));
    } else {
        clearPendingScript(c);
        c.actions.printShellResult(result);
        c.actions.setPrompt(standardPrompt());
    }
    c.actions.requestInputLine();
}

void appendLine(Context& c, const QString& line)
{
    if (!c.data.pendingScript.isEmpty()) {
        c.data.pendingScript += QLatin1Char('\n');
    }
    c.data.pendingScript += line;
    c.data.pendingScan.addLine(line);
}

void runLine(Context& c, CliEvent& event)
{
    appendLine(c, QString::fromStdString(payload<event::InputLine>(event).line));
    c.data.pendingRunLength = c.data.pendingScript.size();
    c.actions.runShellScript(c.data.pendingScript);
}

// A line after which the pending text is certainly still open waits for the
// next without a run, whose parse would read the whole text again: the runs
// of a long text cost time in its square. The text still runs once it has
// grown to twice its length at its last run, so that a syntax error inside
// it is answered after a bounded number of lines, and every parse together
// reads the text a bounded number of times over.
bool holdsLine(Context& c, const CliEvent& event)
{
    if (c.data.pendingRunLength == 0) {
        return false;
    }
    const std::string& line = payload<event::InputLine>(event).line;
    const qsizetype length = c.data.pendingScript.size() + 1 + static_cast<qsizetype>(line.size());
    if (length >= 2 * c.data.pendingRunLength) {
        return false;
    }
    PendingTextScan scan = c.data.pendingScan;
    scan.addLine(QString::fromStdString(line));
    return scan.certainlyOpen();
}

void holdLine(Context& c, CliEvent& event)
{
    appendLine(c, QString::fromStdString(payload<event::InputLine>(event).line));
    c.actions.holdShellLine();
    c.actions.setPrompt(incompleteScriptPrompt(c.data.pendingScript));
    c.actions.requestInputLine();
}

void finishModuleRun(Context& c, CliEvent& event)
{
    const kelo::ScriptResult& result = finishedResult(event);
    switch (result.type) {
    case ScriptType::Success:
        break;
    case ScriptType::Incomplete:
        // A module that does not parse has failed like any other.
        spdlog::error("Incomplete script.");
        add(c, ReturnCode::ScriptError);
        break;
    case ScriptType::Error:
    case ScriptType::ScriptInvalid:
    case ScriptType::ModuleInvalid:
        add(c, ReturnCode::ScriptError);
        break;
    }
    c.actions.printModuleResult(result);
    c.actions.endRun(exitCode(c.data.returnCodes));
}

void answerServerScript(Context& c, CliEvent& event)
{
    const kelo::ScriptResult& result = finishedResult(event);
    c.actions.answerServerScript(result);
    if (result.type != ScriptType::Success) {
        add(c, ReturnCode::ScriptError);
    }
    c.actions.closeConnectionOnDemand();
    c.actions.requestServerInput();
}

std::vector<CliFsmRow> buildTable()
{
    using S = CliState;
    using namespace event;
    // Captureless lambdas convert to the row's function pointers.
    return {
        { S::Init, on<Start>, nullptr, [](Context& c, CliEvent&) { c.actions.reportVersion(); }, S::Starting },
        { S::Starting, on<Start>, nullptr,
            [](Context& c, CliEvent&) { c.data.databaseName = c.actions.setUpStorageConnection(); },
            S::WaitForDatabase },

        { S::WaitForDatabase, on<DatabaseSyncComplete>,
            [](Context& c, const CliEvent&) { return c.actions.configScriptAvailable(); },
            [](Context& c, CliEvent&) { c.actions.runConfigScript(); }, S::ConfigScriptRun },
        // Nothing would ever end the run without a configuration script.
        { S::WaitForDatabase, on<DatabaseSyncComplete>, nullptr,
            [](Context& c, CliEvent&) {
                c.actions.reportConfigScriptMissing();
                add(c, ReturnCode::ScriptError);
            },
            S::Quitting },
        { S::WaitForDatabase, on<DatabaseAccessDenied>, nullptr,
            [](Context& c, CliEvent&) {
                spdlog::warn("Database access denied");
                add(c, ReturnCode::NetworkError);
            },
            S::Quitting },
        { S::WaitForDatabase, on<DatabaseInternalError>, nullptr, internalError, S::Quitting },
        { S::WaitForDatabase, on<DatabaseLoginRequired>, databaseNameUsable,
            [](Context& c, CliEvent& event) {
                const QStringList offered = offeredDatabaseNames(payload<DatabaseLoginRequired>(event).request);
                c.actions.replyDatabaseName(*selectDatabaseName(c.data.databaseName, offered));
            },
            std::nullopt },
        { S::WaitForDatabase, on<DatabaseLoginRequired>, nullptr,
            [](Context& c, CliEvent& event) {
                const QStringList offered = offeredDatabaseNames(payload<DatabaseLoginRequired>(event).request);
                spdlog::error("{}",
                    databaseNameReport(c.data.databaseName, offered, clOptionDisplayName(dbNameOption()))
                        .toStdString());
                add(c, ReturnCode::NetworkError);
            },
            S::Quitting },
        { S::WaitForDatabase, on<ClientVersionRejected>, nullptr,
            [](Context& c, CliEvent& event) {
                spdlog::error("{}", clientVersionReport(payload<ClientVersionRejected>(event).error));
                add(c, ReturnCode::UnspecifiedError);
            },
            S::Quitting },

        { S::ConfigScriptRun, on<ScriptFinished>,
            [](Context& c, const CliEvent& e) {
                return succeeded(e) && !c.actions.serverModeRequested() && !c.actions.moduleModeRequested();
            },
            [](Context& c, CliEvent&) { c.actions.requestInputLine(); }, S::ShellWaitForInput },
        { S::ConfigScriptRun, on<ScriptFinished>,
            [](Context& c, const CliEvent& e) {
                return succeeded(e) && !c.actions.serverModeRequested() && c.actions.moduleModeRequested()
                    && c.actions.moduleSelectionValid();
            },
            [](Context& c, CliEvent&) { c.actions.runModule(); }, S::ModuleRun },
        { S::ConfigScriptRun, on<ScriptFinished>,
            [](Context& c, const CliEvent& e) {
                return succeeded(e) && !c.actions.serverModeRequested() && c.actions.moduleModeRequested()
                    && !c.actions.moduleSelectionValid();
            },
            [](Context& c, CliEvent&) { add(c, c.actions.reportModuleSelection()); }, S::Quitting },
        { S::ConfigScriptRun, on<ScriptFinished>,
            [](Context& c, const CliEvent& e) { return succeeded(e) && c.actions.serverModeRequested(); },
            [](Context& c, CliEvent&) { c.actions.startServer(); }, S::ServerStart },
        { S::ConfigScriptRun, on<ScriptFinished>, nullptr,
            [](Context& c, CliEvent&) {
                spdlog::error("Error reading configuration");
                add(c, ReturnCode::ScriptError);
            },
            S::Quitting },
        { S::ConfigScriptRun, on<DatabaseInternalError>, nullptr, internalError, S::Quitting },

        { S::ShellWaitForInput, on<InputLine>, holdsLine, holdLine, std::nullopt },
        { S::ShellWaitForInput, on<InputLine>, nullptr, runLine, S::ShellScriptRun },
        { S::ShellWaitForInput, on<QuitRequest>, nullptr,
            [](Context& c, CliEvent& event) {
                // The input ended inside a text that waited for more.
                if (!c.data.pendingScript.isEmpty()) {
                    printIncompleteScript(c, kelo::ScriptResult {}, "at the end of input");
                    clearPendingScript(c);
                }
                addQuitCodes(c, event);
            },
            S::Quitting },
        { S::ShellWaitForInput, on<DatabaseInternalError>, nullptr, internalError, S::Quitting },

        { S::ModuleRun, on<ScriptFinished>, nullptr, finishModuleRun, S::Done },
        { S::ModuleRun, on<QuitRequest>, nullptr, addQuitCodes, S::Quitting },
        { S::ModuleRun, on<DatabaseInternalError>, nullptr, internalError, S::Quitting },

        { S::ServerStart, completion, [](Context& c, const CliEvent&) { return c.actions.serverReady(); },
            [](Context& c, CliEvent&) { c.actions.requestServerInput(); }, S::ServerWaitForRequest },
        { S::ServerStart, completion, nullptr,
            [](Context& c, CliEvent&) {
                spdlog::error("Cannot connect to socket.  Ensure the port specified is available.");
                add(c, ReturnCode::NetworkError);
            },
            S::Quitting },

        { S::ShellScriptRun, on<ScriptFinished>, nullptr, showResult, S::ShellWaitForInput },
        { S::ShellScriptRun, on<QuitRequest>, nullptr, addQuitCodes, S::Quitting },
        { S::ShellScriptRun, on<DatabaseInternalError>, nullptr, internalError, S::Quitting },

        { S::ServerWaitForRequest, on<ServerGetRequest>, nullptr,
            [](Context& c, CliEvent& event) {
                c.actions.answerGetRequest(payload<ServerGetRequest>(event).path);
                c.actions.closeConnectionOnDemand();
                c.actions.requestServerInput();
            },
            std::nullopt },
        { S::ServerWaitForRequest, on<event::ServerScriptRequest>,
            [](Context&, const CliEvent& event) {
                return !payload<event::ServerScriptRequest>(event).request.isRunnable();
            },
            [](Context& c, CliEvent&) {
                c.actions.answerServerError(400);
                c.actions.closeConnectionOnDemand();
                c.actions.requestServerInput();
            },
            std::nullopt },
        { S::ServerWaitForRequest, on<event::ServerScriptRequest>, nullptr,
            [](Context& c, CliEvent& event) {
                c.actions.startServerScript(payload<event::ServerScriptRequest>(event).request);
            },
            S::ServerScriptRun },
        { S::ServerWaitForRequest, on<ServerInputClosed>, nullptr,
            [](Context&, CliEvent&) { spdlog::info("Connection to client closed.  Shutting down."); }, S::Quitting },
        { S::ServerWaitForRequest, on<QuitRequest>, nullptr, addQuitCodes, S::Quitting },
        { S::ServerWaitForRequest, on<DatabaseInternalError>, nullptr, internalError, S::Quitting },

        { S::ServerScriptRun, on<ScriptFinished>, nullptr, answerServerScript, S::ServerWaitForRequest },
        { S::ServerScriptRun, on<QuitRequest>, nullptr, addQuitCodes, S::Quitting },
        { S::ServerScriptRun, on<DatabaseInternalError>, nullptr, internalError, S::Quitting },

        { S::Quitting, completion, nullptr,
            [](Context& c, CliEvent&) { c.actions.endRun(exitCode(c.data.returnCodes)); }, S::Done },

        { S::BackgroundThreadCount, on<BackgroundThreadChange>, nullptr,
            [](Context& c, CliEvent& event) {
                c.data.backgroundThreads += payload<BackgroundThreadChange>(event).delta;
            },
            std::nullopt },
    };
}

} // namespace

CliFsmActions::~CliFsmActions() = default;

const char* cliStateName(CliState state)
{
    switch (state) {
    case CliState::Init:
        return "Init";
    case CliState::Starting:
        return "Starting";
    case CliState::WaitForDatabase:
        return "WaitForDatabase";
    case CliState::ConfigScriptRun:
        return "ConfigScriptRun";
    case CliState::Quitting:
        return "Quitting";
    case CliState::ShellWaitForInput:
        return "ShellWaitForInput";
    case CliState::ModuleRun:
        return "ModuleRun";
    case CliState::ServerStart:
        return "ServerStart";
    case CliState::Done:
        return "Done";
    case CliState::ShellScriptRun:
        return "ShellScriptRun";
    case CliState::ServerWaitForRequest:
        return "ServerWaitForRequest";
    case CliState::ServerScriptRun:
        return "ServerScriptRun";
    case CliState::BackgroundThreadCount:
        return "BackgroundThreadCount";
    }
    return "?";
}

const char* cliEventName(int eventIndex)
{
    static constexpr const char* names[] = {
        "Start",
        "InputLine",
        "ScriptFinished",
        "QuitRequest",
        "DatabaseSyncComplete",
        "DatabaseAccessDenied",
        "DatabaseInternalError",
        "DatabaseLoginRequired",
        "ClientVersionRejected",
        "BackgroundThreadChange",
        "ServerGetRequest",
        "ServerScriptRequest",
        "ServerInputClosed",
    };
    static_assert(std::size(names) == cliEventCount);
    if (eventIndex < 0) {
        return "completion";
    }
    return eventIndex < cliEventCount ? names[eventIndex] : "?";
}

const std::vector<CliFsmRow>& CliFsmImplT::transitionTable()
{
    static const std::vector<CliFsmRow> table = buildTable();
    return table;
}

CliFsmImplT::CliFsmImplT(CliFsmActions& actions, CliState initial)
    : m_actions(actions)
    , m_region1(initial)
{
    processCompletions();
}

void CliFsmImplT::process(CliEvent event)
{
    const int eventIndex = static_cast<int>(event.index());
    offer(m_region1, eventIndex, event);
    offer(m_region2, eventIndex, event);
    processCompletions();
}

bool CliFsmImplT::offer(CliState& region, int eventIndex, CliEvent& event)
{
    CliFsmContext context { m_actions, m_data };
    for (const CliFsmRow& row : transitionTable()) {
        if (row.source != region || row.event != eventIndex) {
            continue;
        }
        if (row.guard != nullptr && !row.guard(context, event)) {
            continue;
        }
        if (row.target) {
            region = *row.target;
        }
        row.action(context, event);
        return true;
    }
    return false;
}

void CliFsmImplT::processCompletions()
{
    // Completion rows have no payload; the guards and actions do not look at it.
    CliEvent none { event::Start {} };
    while (offer(m_region1, completion, none) || offer(m_region2, completion, none)) { }
}

} // namespace kelo::cli
