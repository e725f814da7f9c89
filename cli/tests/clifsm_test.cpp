// The command-line state machine against a recording stand-in for its owner:
// every row of the table, every pair that must be ignored, and the rules of
// processing.
#include "clifsm.h"
#include "shellprompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelo::cli {
namespace {

using ScriptType = kelo::ScriptResult::Type;

// Each action is logged as one string, its name followed by the argument that matters, so that a
// test can compare a whole run with a list of strings. The guards answer from the public fields
// and leave no entry, so the expected lists do not depend on how often or in what order the
// machine asks them. With the defaults a successful configuration script leads to the shell.
class RecordingActions final : public CliFsmActions {
public:
    // The answers of the guards.
    bool configAvailable = true;
    bool server = false;
    bool module = false;
    bool moduleValid = true;
    // The answer of reportModuleSelection(). It matters when a module is requested and moduleValid
    // is false; the machine then ends the run with this code.
    ReturnCode moduleSelectionCode = ReturnCode::FileError;
    bool ready = true;
    // Handed to the machine by setUpStorageConnection(), which is expected to end up as
    // databaseName in the machine's data.
    QString databaseNameOption = QStringLiteral("db1");

    // Not owned, and null until a test sets it. The machine takes the actions in its constructor,
    // so the actions have to exist first and can be given the machine only afterwards.
    const CliFsmImplT* machine = nullptr;
    // Runs parallel to statesAtCall: entry i of both vectors belongs to the same call. Only
    // record() appends to them.
    std::vector<std::string> calls;
    // Region 1's state when each call was made.
    std::vector<CliState> statesAtCall;

    bool configScriptAvailable() override { return configAvailable; }
    bool serverModeRequested() override { return server; }
    bool moduleModeRequested() override { return module; }
    bool moduleSelectionValid() override { return moduleValid; }
    bool serverReady() override { return ready; }

    void reportVersion() override { record("reportVersion"); }
    QString setUpStorageConnection() override
    {
        record("setUpStorageConnection");
        return databaseNameOption;
    }
    void replyDatabaseName(const QString& name) override { record("replyDatabaseName " + name.toStdString()); }
    void runConfigScript() override { record("runConfigScript"); }
    void reportConfigScriptMissing() override { record("reportConfigScriptMissing"); }
    void requestInputLine() override { record("requestInputLine"); }
    void setPrompt(const QString& prompt) override
    {
        // The standard prompt is logged as a fixed word, which keeps its real text out of the
        // expectations. A prompt with pending text in front of it is not equal to the standard one
        // and is logged in full.
        record(prompt == standardPrompt() ? std::string("setPrompt standard") : "setPrompt " + prompt.toStdString());
    }
    // The script is logged unshortened, line breaks included, so the tests can see how pending
    // lines were joined.
    void runShellScript(const QString& script) override { record("runShellScript " + script.toStdString()); }
    void holdShellLine() override { record("holdShellLine"); }
    void printShellResult(const kelo::ScriptResult& result) override
    {
        // Only the run id goes into the log, so a test tells results apart by their id. With an
        // empty id the entry keeps its trailing space, as in "printModuleResult ".
        record("printShellResult " + result.runId.toStdString());
    }
    void runModule() override { record("runModule"); }
    ReturnCode reportModuleSelection() override
    {
        record("reportModuleSelection");
        return moduleSelectionCode;
    }
    void printModuleResult(const kelo::ScriptResult& result) override
    {
        record("printModuleResult " + result.runId.toStdString());
    }
    void startServer() override { record("startServer"); }
    void requestServerInput() override { record("requestServerInput"); }
    void answerGetRequest(const QString& path) override { record("answerGetRequest " + path.toStdString()); }
    void answerServerError(int status) override { record("answerServerError " + std::to_string(status)); }
    void startServerScript(const ServerScriptRequest& request) override
    {
        record("startServerScript " + request.functionName.toStdString());
    }
    void answerServerScript(const kelo::ScriptResult& result) override
    {
        record("answerServerScript " + result.runId.toStdString());
    }
    void closeConnectionOnDemand() override { record("closeConnectionOnDemand"); }
    // The code is logged in decimal, while the rows give their expected codes in hexadecimal: 0x10
    // appears here as "endRun 16".
    void endRun(int exitCode) override { record("endRun " + std::to_string(exitCode)); }

private:
    void record(std::string call)
    {
        calls.push_back(std::move(call));
        // Reading the state during the call is what shows whether the machine changes state before
        // or after its action. Without a machine, Init is stored to keep both vectors the same
        // length, so statesAtCall means something only in tests that set the pointer.
        statesAtCall.push_back(machine != nullptr ? machine->state() : CliState::Init);
    }
};

kelo::ScriptResult result(ScriptType type, const char* runId = "r")
{
    kelo::ScriptResult value;
    value.type = type;
    value.runId = QString::fromLatin1(runId);
    return value;
}

// Wraps result() as the event that ends a script run. Tests that do not look at the run id can
// leave it at its default.
event::ScriptFinished finished(ScriptType type, const char* runId = "r")
{
    return event::ScriptFinished { result(type, runId) };
}

kelo::LoginDataRequest databaseChoice(QStringList names)
{
    return kelo::LoginDataRequest { kelo::LoginDataRequest::DatabaseChoice { std::move(names), QString() } };
}

// The smallest request that the machine starts in these tests. A default-constructed request is
// its counterpart: the row for a bad script request expects that one to be answered with status
// 400 and no start.
ServerScriptRequest runnableRequest()
{
    ServerScriptRequest request;
    request.kind = ServerScriptRequest::Kind::module;
    request.modulePath = QStringLiteral(":/js/m.js");
    request.functionName = QStringLiteral("f");
    return request;
}

// One delivery of one event: the state it starts from, what is prepared, and everything that must
// be seen afterwards. The cases are written as plain brace lists, so the order of the members here
// is the order of the values in rowCases().
struct RowCase {
    const char* name;
    CliState source;
    // A maker instead of a stored event, because two tests use it: one processes the event, the
    // other builds it merely to read its index.
    std::function<CliEvent()> event;
    // Sets the guards and the data before the event.
    std::function<void(RecordingActions&, CliFsmData&)> setUp;
    // The state in which process() leaves the machine, after any completion rows have run too. A
    // server start is therefore expected to end in ServerWaitForRequest or Done, not in
    // ServerStart.
    CliState expectedState;
    // Compared as a whole, so a missing, additional or reordered call fails the case.
    std::vector<std::string> expectedCalls;
    int expectedCodes; // exitCode() of the gathered return codes
};

// Fills the setUp member of cases that need no preparation. An empty std::function there would
// throw std::bad_function_call when the test calls it.
void noSetUp(RecordingActions&, CliFsmData&) { }

const std::vector<RowCase>& rowCases()
{
    using S = CliState;
    // Built once, on the first call, and shared by the tests that use it, so the returned
    // reference stays valid. Several cases may have the same state and event and differ only in
    // the guards or data they set.
    static const std::vector<RowCase> cases {
        { "version reported", S::Init, [] { return event::Start {}; }, noSetUp, S::Starting, { "reportVersion" }, 0 },
        { "storage connection set up", S::Starting, [] { return event::Start {}; }, noSetUp, S::WaitForDatabase,
            { "setUpStorageConnection" }, 0 },
        { "storage online runs the configuration", S::WaitForDatabase, [] { return event::DatabaseSyncComplete {}; },
            noSetUp, S::ConfigScriptRun, { "runConfigScript" }, 0 },
        { "no configuration ends the run", S::WaitForDatabase, [] { return event::DatabaseSyncComplete {}; },
            [](RecordingActions& a, CliFsmData&) { a.configAvailable = false; }, S::Done,
            { "reportConfigScriptMissing", "endRun 4" }, 0x04 },
        { "access denied", S::WaitForDatabase, [] { return event::DatabaseAccessDenied {}; }, noSetUp, S::Done,
            { "endRun 2" }, 0x02 },
        { "internal error while waiting", S::WaitForDatabase, [] { return event::DatabaseInternalError {}; }, noSetUp,
            S::Done, { "endRun 16" }, 0x10 },
        { "the only database is chosen", S::WaitForDatabase,
            [] { return event::DatabaseLoginRequired { databaseChoice({ QStringLiteral("only") }) }; },
            [](RecordingActions&, CliFsmData& d) { d.databaseName.clear(); }, S::WaitForDatabase,
            { "replyDatabaseName only" }, 0 },
        { "an unusable database name ends the run", S::WaitForDatabase,
            [] {
                // Two databases are offered and the configured name "c" is neither of them, so no
                // reply is made and the run ends with 2. In the case before, the name is empty and
                // a single database is offered, which is then chosen.
                return event::DatabaseLoginRequired { databaseChoice({ QStringLiteral("a"), QStringLiteral("b") }) };
            },
            [](RecordingActions&, CliFsmData& d) { d.databaseName = QStringLiteral("c"); }, S::Done, { "endRun 2" },
            0x02 },
        { "client version rejected", S::WaitForDatabase,
            [] { return event::ClientVersionRejected { kelo::ClientVersionError {} }; }, noSetUp, S::Done,
            { "endRun 32" }, 0x20 },
        { "configuration done: shell", S::ConfigScriptRun, [] { return finished(ScriptType::Success); }, noSetUp,
            S::ShellWaitForInput, { "requestInputLine" }, 0 },
        { "configuration done: module", S::ConfigScriptRun, [] { return finished(ScriptType::Success); },
            [](RecordingActions& a, CliFsmData&) { a.module = true; }, S::ModuleRun, { "runModule" }, 0 },
        { "configuration done: module found nowhere", S::ConfigScriptRun, [] { return finished(ScriptType::Success); },
            [](RecordingActions& a, CliFsmData&) {
                // A requested but unusable module leads to reportModuleSelection() in place of
                // runModule(). FileError must come out as exit code 8.
                a.module = true;
                a.moduleValid = false;
                a.moduleSelectionCode = ReturnCode::FileError;
            },
            S::Done, { "reportModuleSelection", "endRun 8" }, 0x08 },
        { "configuration done: more than one module", S::ConfigScriptRun, [] { return finished(ScriptType::Success); },
            [](RecordingActions& a, CliFsmData&) {
                // The same path as the case before with another answer. The exit code changes from
                // 8 to 32, which shows that the machine passes on the reported code and does not
                // use a fixed one.
                a.module = true;
                a.moduleValid = false;
                a.moduleSelectionCode = ReturnCode::UnspecifiedError;
            },
            S::Done, { "reportModuleSelection", "endRun 32" }, 0x20 },
        { "configuration done: server", S::ConfigScriptRun, [] { return finished(ScriptType::Success); },
            [](RecordingActions& a, CliFsmData&) { a.server = true; }, S::ServerWaitForRequest,
            { "startServer", "requestServerInput" }, 0 },
        { "configuration done: server that did not start", S::ConfigScriptRun,
            [] { return finished(ScriptType::Success); },
            [](RecordingActions& a, CliFsmData&) {
                // serverReady() decides only after startServer() has been called, so the start is
                // still in the log. The run then ends with 2 and no request is asked for.
                a.server = true;
                a.ready = false;
            },
            S::Done, { "startServer", "endRun 2" }, 0x02 },
        { "configuration failed", S::ConfigScriptRun, [] { return finished(ScriptType::Error); }, noSetUp, S::Done,
            { "endRun 4" }, 0x04 },
        { "configuration incomplete", S::ConfigScriptRun, [] { return finished(ScriptType::Incomplete); }, noSetUp,
            S::Done, { "endRun 4" }, 0x04 },
        { "internal error during configuration", S::ConfigScriptRun, [] { return event::DatabaseInternalError {}; },
            noSetUp, S::Done, { "endRun 16" }, 0x10 },
        { "empty line continues pending text", S::ShellWaitForInput, [] { return event::InputLine { "" }; },
            [](RecordingActions&, CliFsmData& d) { d.pendingScript = QStringLiteral("if (x {"); }, S::ShellScriptRun,
            { "runShellScript if (x {\n" }, 0 },
        { "line runs", S::ShellWaitForInput, [] { return event::InputLine { "1 + 1" }; }, noSetUp, S::ShellScriptRun,
            { "runShellScript 1 + 1" }, 0 },
        { "line continues pending text", S::ShellWaitForInput, [] { return event::InputLine { "}" }; },
            [](RecordingActions&, CliFsmData& d) { d.pendingScript = QStringLiteral("{"); }, S::ShellScriptRun,
            { "runShellScript {\n}" }, 0 },
        { "empty line without pending text runs", S::ShellWaitForInput, [] { return event::InputLine { "" }; }, noSetUp,
            S::ShellScriptRun, { "runShellScript " }, 0 },
        { "end of console input", S::ShellWaitForInput, [] { return event::QuitRequest {}; },
            [](RecordingActions&, CliFsmData& d) { d.returnCodes |= ReturnCode::ScriptError; }, S::Done, { "endRun 4" },
            0x04 },
        { "internal error in the shell", S::ShellWaitForInput, [] { return event::DatabaseInternalError {}; }, noSetUp,
            S::Done, { "endRun 16" }, 0x10 },
        { "module succeeded", S::ModuleRun, [] { return finished(ScriptType::Success, ""); }, noSetUp, S::Done,
            { "printModuleResult ", "endRun 0" }, 0 },
        { "module failed", S::ModuleRun, [] { return finished(ScriptType::ModuleInvalid, ""); }, noSetUp, S::Done,
            { "printModuleResult ", "endRun 4" }, 0x04 },
        { "module incomplete is a failure", S::ModuleRun, [] { return finished(ScriptType::Incomplete, ""); }, noSetUp,
            S::Done, { "printModuleResult ", "endRun 4" }, 0x04 },
        { "quit during a module run", S::ModuleRun,
            [] { return event::QuitRequest { ReturnCodes { ReturnCode::Success } }; }, noSetUp, S::Done, { "endRun 0" },
            0 },
        { "internal error during a module run", S::ModuleRun, [] { return event::DatabaseInternalError {}; }, noSetUp,
            S::Done, { "endRun 16" }, 0x10 },
        { "shell result", S::ShellScriptRun, [] { return finished(ScriptType::Success, "3"); },
            [](RecordingActions&, CliFsmData& d) { d.pendingScript = QStringLiteral("1"); }, S::ShellWaitForInput,
            { "printShellResult 3", "setPrompt standard", "requestInputLine" }, 0 },
        { "shell error result", S::ShellScriptRun, [] { return finished(ScriptType::Error, "3"); }, noSetUp,
            S::ShellWaitForInput, { "printShellResult 3", "setPrompt standard", "requestInputLine" }, 0x04 },
        { "shell incomplete result", S::ShellScriptRun, [] { return finished(ScriptType::Incomplete); },
            [](RecordingActions&, CliFsmData& d) { d.pendingScript = QStringLiteral("{"); }, S::ShellWaitForInput,
            { "setPrompt {\n" + standardPrompt().toStdString(), "requestInputLine" }, 0x04 },
        { "quit during a shell line", S::ShellScriptRun, [] { return event::QuitRequest {}; }, noSetUp, S::Done,
            { "endRun 0" }, 0 },
        { "internal error during a shell line", S::ShellScriptRun, [] { return event::DatabaseInternalError {}; },
            noSetUp, S::Done, { "endRun 16" }, 0x10 },
        { "GET", S::ServerWaitForRequest, [] { return event::ServerGetRequest { QStringLiteral("a.html") }; }, noSetUp,
            S::ServerWaitForRequest, { "answerGetRequest a.html", "closeConnectionOnDemand", "requestServerInput" },
            0 },
        { "bad script request", S::ServerWaitForRequest, [] { return event::ServerScriptRequest {}; }, noSetUp,
            S::ServerWaitForRequest, { "answerServerError 400", "closeConnectionOnDemand", "requestServerInput" }, 0 },
        { "script request", S::ServerWaitForRequest, [] { return event::ServerScriptRequest { runnableRequest() }; },
            noSetUp, S::ServerScriptRun, { "startServerScript f" }, 0 },
        { "input closed", S::ServerWaitForRequest, [] { return event::ServerInputClosed {}; }, noSetUp, S::Done,
            { "endRun 0" }, 0 },
        { "quit while waiting for a request", S::ServerWaitForRequest, [] { return event::QuitRequest {}; }, noSetUp,
            S::Done, { "endRun 0" }, 0 },
        { "internal error while waiting for a request", S::ServerWaitForRequest,
            [] { return event::DatabaseInternalError {}; }, noSetUp, S::Done, { "endRun 16" }, 0x10 },
        { "script request answered", S::ServerScriptRun, [] { return finished(ScriptType::Error, "serverRequest"); },
            noSetUp, S::ServerWaitForRequest,
            { "answerServerScript serverRequest", "closeConnectionOnDemand", "requestServerInput" }, 0x04 },
        { "quit during a script request", S::ServerScriptRun, [] { return event::QuitRequest {}; }, noSetUp, S::Done,
            { "endRun 0" }, 0 },
        { "internal error during a script request", S::ServerScriptRun, [] { return event::DatabaseInternalError {}; },
            noSetUp, S::Done, { "endRun 16" }, 0x10 },
    };
    return cases;
}

TEST(CliFsm, EveryRowTakesItsTransitionRunsItsActionsAndSetsItsCodes)
{
    for (const RowCase& row : rowCases()) {
        SCOPED_TRACE(row.name);
        RecordingActions actions;
        // The machine is put directly into the source state, so a case needs no events to lead up
        // to it and its log starts empty.
        CliFsmImplT machine(actions, row.source);
        actions.machine = &machine;
        // Has to come before process(), since the guards and the data are read while the event is
        // handled.
        row.setUp(actions, machine.data());
        machine.process(row.event());
        // Names are compared so that a failure prints readable states. One side is made a
        // std::string because two plain C strings would be compared by address.
        EXPECT_EQ(cliStateName(machine.state()), std::string(cliStateName(row.expectedState)));
        EXPECT_EQ(actions.calls, row.expectedCalls);
        EXPECT_EQ(exitCode(machine.data().returnCodes), row.expectedCodes);
        // Region 2 has its own state, which must stay the same whatever region 1 does in these
        // cases.
        EXPECT_EQ(machine.region2State(), CliState::BackgroundThreadCount);
    }
}

// Checks rowCases() against the machine's own table, so a row added there for a new pair of state
// and event fails until a case exists for it. Only pairs are compared: two rows that differ in
// their guard count as one here.
TEST(CliFsm, EveryPairOfTheTableIsExercised)
{
    std::set<std::pair<CliState, int>> exercised;
    for (const RowCase& row : rowCases()) {
        exercised.insert({ row.source, static_cast<int>(row.event().index()) });
    }
    for (const CliFsmRow& row : CliFsmImplT::transitionTable()) {
        // The cases carry the index of a real event and start in states of region 1, so neither
        // rows with a negative event nor the rows of region 2 could be found among them.
        // BackgroundThreadChangesAddUp covers the counting of region 2.
        if (row.event < 0 || row.source == CliState::BackgroundThreadCount) {
            continue;
        }
        EXPECT_TRUE(exercised.count({ row.source, row.event }) == 1)
            << cliStateName(row.source) << " + " << cliEventName(row.event);
    }
}

// Builds some event of the kind with the given index; its content is of no interest. The makers
// must stand in the order of the alternatives of CliEvent, because the position in the list is
// taken as the index.
CliEvent anyEvent(int index)
{
    const std::vector<std::function<CliEvent()>> makers {
        [] { return event::Start {}; },
        [] { return event::InputLine { "x" }; },
        [] { return finished(ScriptType::Success); },
        [] { return event::QuitRequest {}; },
        [] { return event::DatabaseSyncComplete {}; },
        [] { return event::DatabaseAccessDenied {}; },
        [] { return event::DatabaseInternalError {}; },
        [] { return event::DatabaseLoginRequired { databaseChoice({ QStringLiteral("db1") }) }; },
        [] { return event::ClientVersionRejected {}; },
        [] { return event::BackgroundThreadChange { 1 }; },
        [] { return event::ServerGetRequest {}; },
        [] { return event::ServerScriptRequest {}; },
        [] { return event::ServerInputClosed {}; },
    };
    // Catches an event kind added without a maker, and the check on made.index() below catches a
    // wrong order. Both are EXPECT and not ASSERT, since a fatal assertion returns without a value
    // and cannot be used in a function that returns one.
    EXPECT_EQ(static_cast<int>(makers.size()), cliEventCount);
    CliEvent made = makers.at(static_cast<std::size_t>(index))();
    EXPECT_EQ(static_cast<int>(made.index()), index);
    return made;
}

TEST(CliFsm, EveryOtherPairIsIgnored)
{
    std::set<std::pair<CliState, int>> handled;
    for (const CliFsmRow& row : CliFsmImplT::transitionTable()) {
        // Rows without a real event can be taken in unfiltered, as the loop below asks only for
        // indexes from 0 up. BackgroundThreadChange is handled by region 2, so it is not found for
        // a state of region 1 and goes through the checks below as well.
        handled.insert({ row.source, row.event });
    }
    // ServerStart and Quitting are left by completion rows at once; a machine
    // never rests there.
    for (const CliState state : { CliState::Init, CliState::Starting, CliState::WaitForDatabase,
             CliState::ConfigScriptRun, CliState::ShellWaitForInput, CliState::ModuleRun, CliState::Done,
             CliState::ShellScriptRun, CliState::ServerWaitForRequest, CliState::ServerScriptRun }) {
        for (int eventIndex = 0; eventIndex < cliEventCount; ++eventIndex) {
            if (handled.count({ state, eventIndex }) != 0) {
                continue;
            }
            SCOPED_TRACE(std::string(cliStateName(state)) + " + " + cliEventName(eventIndex));
            RecordingActions actions;
            CliFsmImplT machine(actions, state);
            // Text is put in first so that an ignored event which cleared or extended it would be
            // noticed; with an empty text a wrong clearing would pass.
            machine.data().pendingScript = QStringLiteral("pending");
            machine.process(anyEvent(eventIndex));
            EXPECT_EQ(machine.state(), state);
            EXPECT_TRUE(actions.calls.empty());
            EXPECT_EQ(machine.data().pendingScript, QStringLiteral("pending"));
            EXPECT_TRUE(machine.data().returnCodes.none());
            // Region 2 counts in every state of region 1.
            const bool counted = eventIndex == cliEventIndex<event::BackgroundThreadChange>;
            EXPECT_EQ(machine.data().backgroundThreads, counted ? 1 : 0);
        }
    }
}

// The pair test does not see a second row for a known pair with another guard. The fixed size
// does: whoever adds or removes a row has to come here, and should look at rowCases() at the same
// time.
TEST(CliFsm, TheTableHoldsTheRowsOfTheRunAndItsTwoAdditions)
{
    // 36 rows of the run, plus: no configuration module, a line held while
    // the text is open.
    EXPECT_EQ(CliFsmImplT::transitionTable().size(), 38U);
}

TEST(CliFsm, StartDeliveredFiveTimesReachesWaitForDatabase)
{
    RecordingActions actions;
    CliFsmImplT machine(actions);
    // Two of the five deliveries do something, Init to Starting and Starting to WaitForDatabase.
    // The other three must change nothing and above all not set up the connection again.
    for (int i = 0; i < 5; ++i) {
        machine.process(event::Start {});
    }
    EXPECT_EQ(machine.state(), CliState::WaitForDatabase);
    EXPECT_EQ(actions.calls, (std::vector<std::string> { "reportVersion", "setUpStorageConnection" }));
    EXPECT_EQ(machine.data().databaseName, QStringLiteral("db1"));
}

TEST(CliFsm, TheNewStateIsRecordedBeforeTheAction)
{
    RecordingActions actions;
    CliFsmImplT machine(actions, CliState::WaitForDatabase);
    // Without this, record() would store Init for every call and the comparison at the end would
    // fail.
    actions.machine = &machine;
    machine.process(event::DatabaseSyncComplete {});
    machine.process(finished(ScriptType::Success));
    machine.process(event::InputLine { "1" });
    // Fatal, because the states below can be matched to their calls only if the calls are the
    // expected ones.
    ASSERT_EQ(actions.calls, (std::vector<std::string> { "runConfigScript", "requestInputLine", "runShellScript 1" }));
    EXPECT_EQ(actions.statesAtCall,
        (std::vector<CliState> { CliState::ConfigScriptRun, CliState::ShellWaitForInput, CliState::ShellScriptRun }));
}

TEST(CliFsm, CompletionRowsRunUntilNoneFires)
{
    // ServerStart -> Quitting -> Done within one delivery.
    RecordingActions actions;
    // Both values are needed: the first sends the machine into ServerStart, the second makes it
    // leave for the end of the run instead of waiting for requests.
    actions.server = true;
    actions.ready = false;
    CliFsmImplT machine(actions, CliState::ConfigScriptRun);
    machine.process(finished(ScriptType::Success));
    EXPECT_EQ(machine.state(), CliState::Done);
    EXPECT_EQ(actions.calls, (std::vector<std::string> { "startServer", "endRun 2" }));
}

TEST(CliFsm, CodesOfARunCombine)
{
    RecordingActions actions;
    CliFsmImplT machine(actions, CliState::ShellScriptRun);
    // A script error adds 4 and the shell goes on. The internal error after it adds 16, and the
    // run ends with 4 + 16 = 20, so a later code does not replace an earlier one.
    machine.process(finished(ScriptType::Error));
    machine.process(event::DatabaseInternalError {});
    EXPECT_EQ(actions.calls.back(), "endRun 20");
}

TEST(CliFsm, AnIncompleteLineStaysPendingUntilCompleted)
{
    RecordingActions actions;
    CliFsmImplT machine(actions, CliState::ShellWaitForInput);
    machine.process(event::InputLine { "function f() {" });
    machine.process(finished(ScriptType::Incomplete));
    EXPECT_EQ(machine.data().pendingScript, QStringLiteral("function f() {"));
    machine.process(event::InputLine { "}" });
    machine.process(finished(ScriptType::Success));
    EXPECT_TRUE(machine.data().pendingScript.isEmpty());
    // Entry 3 is the second run: entry 0 is the first run, and its incomplete result adds the
    // prompt and the request for input as entries 1 and 2. The script is the whole text, not just
    // the new line.
    EXPECT_EQ(actions.calls[3], "runShellScript function f() {\n}");
}

// The lines of a long open text do not each run it: a run parses the whole
// text, so that runs on every line cost time in the square of its length.
// Every line still uses up its run id, and the text runs as soon as it may
// be complete.
TEST(CliFsm, ALongOpenTextRunsABoundedNumberOfTimes)
{
    RecordingActions actions;
    CliFsmImplT machine(actions, CliState::ShellWaitForInput);
    const int lines = 2000;
    // Feeds one line and brings the machine back to waiting. A held line is back there already,
    // and only a line that ran needs a result. The ASSERT leaves just this lambda, not the test.
    const auto feed = [&](const std::string& line) {
        machine.process(event::InputLine { line });
        if (machine.state() == CliState::ShellScriptRun) {
            machine.process(finished(ScriptType::Incomplete));
        }
        ASSERT_EQ(machine.state(), CliState::ShellWaitForInput);
    };
    feed("function f() {");
    for (int i = 0; i < lines; ++i) {
        // The quoted brace and the bracket between the slashes close nothing. If they were taken
        // for real closers, the text would look complete and run far too often.
        feed("  var x" + std::to_string(i) + " = [1, 2, \"}\", /]/];");
    }
    const auto count = [&](const std::string& prefix) {
        // rfind with position 0 looks at the start of the string only, so this tests for a prefix
        // without searching the whole, possibly very long, call.
        return std::count_if(actions.calls.begin(), actions.calls.end(),
            [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    };
    // The first line runs, then each time the text has doubled: the text is
    // read in all a bounded number of times over.
    EXPECT_LE(count("runShellScript "), 16);
    // Every line fed so far leads to exactly one of the two calls; the extra one is the opening
    // line of the function.
    EXPECT_EQ(count("runShellScript ") + count("holdShellLine"), lines + 1);
    machine.process(event::InputLine { "}" });
    ASSERT_EQ(machine.state(), CliState::ShellScriptRun);
    // The 30 characters are 15 for "runShellScript ", 14 for the first line and one for the line
    // break. The rest is left out because the text is long.
    EXPECT_EQ(actions.calls.back().substr(0, 30), "runShellScript function f() {\n");
    machine.process(finished(ScriptType::Success));
    EXPECT_TRUE(machine.data().pendingScript.isEmpty());
}

// Every line is a line of the pending text, an empty one too: a blank line
// inside a function or an object literal keeps the text open, and a run of
// blank lines is held as any other open line.
TEST(CliFsm, EmptyLinesAreLinesOfThePendingText)
{
    RecordingActions actions;
    CliFsmImplT machine(actions, CliState::ShellWaitForInput);
    const auto feed = [&](const std::string& line) {
        machine.process(event::InputLine { line });
        if (machine.state() == CliState::ShellScriptRun) {
            machine.process(finished(ScriptType::Incomplete));
        }
        ASSERT_EQ(machine.state(), CliState::ShellWaitForInput);
    };
    const std::vector<std::string> lines { "function f() {", "  var a = 1;", "", "  return a;" };
    for (const std::string& line : lines) {
        feed(line);
    }
    const int blankLines = 2000;
    for (int i = 0; i < blankLines; ++i) {
        feed("");
    }
    // Lines are joined by a line break, so each blank line adds exactly one character. 2000 blank
    // lines leave 2000 line breaks after "return a;", and none may be lost while lines are held.
    EXPECT_EQ(machine.data().pendingScript.toStdString(),
        "function f() {\n  var a = 1;\n\n  return a;" + std::string(blankLines, '\n'));
    const auto runs = std::count_if(actions.calls.begin(), actions.calls.end(),
        [](const std::string& call) { return call.rfind("runShellScript ", 0) == 0; });
    EXPECT_LE(runs, 16);
    machine.process(event::InputLine { "}" });
    ASSERT_EQ(machine.state(), CliState::ShellScriptRun);
    EXPECT_EQ(actions.calls.back(),
        "runShellScript function f() {\n  var a = 1;\n\n  return a;" + std::string(blankLines, '\n') + "\n}");
    machine.process(finished(ScriptType::Success));
    EXPECT_TRUE(machine.data().pendingScript.isEmpty());
}

// A line that may complete the text runs it, and so does the first line of
// a text: a syntax error inside it is answered at once. A short line that
// leaves the text open is held.
TEST(CliFsm, ALineThatMayCompleteTheTextRunsIt)
{
    RecordingActions actions;
    CliFsmImplT machine(actions, CliState::ShellWaitForInput);
    // The result is delivered only for a line that is expected to run; for a held line its value
    // is not used.
    struct Line {
        std::string text;
        bool runs;
        ScriptType result;
    };
    // Three texts in a row. In the second, the quoted parenthesis opens nothing, so its line is
    // held, and "1) }" then closes both open brackets. In the third, the brace ends the
    // substitution but the template is still open, so that line is held; the backtick closes it,
    // and the parentheses in the comment and in the regular expression do not count. A held line
    // must also be short against its text: 26 characters grow to 34, well below double.
    const std::vector<Line> lines {
        { "f(a b", true, ScriptType::Error },
        { "if (someCondition) { call(", true, ScriptType::Incomplete },
        { "  \"(\" +", false, ScriptType::Incomplete },
        { "  1) }", true, ScriptType::Success },
        { "var text = `a long template ${", true, ScriptType::Incomplete },
        { "  x } b", false, ScriptType::Incomplete },
        { "` /* ( */ + /[(]/", true, ScriptType::Success },
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        machine.process(event::InputLine { line.text });
        if (line.runs) {
            ASSERT_EQ(machine.state(), CliState::ShellScriptRun);
            machine.process(finished(line.result));
        } else {
            // Two more calls follow holdShellLine within the same delivery, so it is third from
            // the end. No script result is delivered here, since nothing was started.
            EXPECT_EQ(actions.calls[actions.calls.size() - 3], "holdShellLine");
        }
        ASSERT_EQ(machine.state(), CliState::ShellWaitForInput);
    }
}

// The event carries a signed change and not a total: 0 + 3 - 1 gives 2. It arrives in the middle
// of a shell run, which must go on undisturbed, without a change of state or a call.
TEST(CliFsm, BackgroundThreadChangesAddUp)
{
    RecordingActions actions;
    CliFsmImplT machine(actions, CliState::ShellScriptRun);
    machine.process(event::BackgroundThreadChange { 3 });
    machine.process(event::BackgroundThreadChange { -1 });
    EXPECT_EQ(machine.data().backgroundThreads, 2);
    EXPECT_EQ(machine.state(), CliState::ShellScriptRun);
    EXPECT_TRUE(actions.calls.empty());
}

} // namespace
} // namespace kelo::cli
