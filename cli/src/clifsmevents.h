#pragma once
// The states and events of the command-line state machine.

#include "returncode.h"
#include "serverscriptrequest.h"

#include <kelo/scripting/scriptengineresult.h>
#include <kelo/storage/clientversionerror.h>
#include <kelo/storage/logindatarequest.h>

#include <QString>

#include <cstdint>
#include <string>
#include <variant>

namespace kelo::cli {

enum class CliState : std::uint8_t {
    // Region 1.
    Init,
    Starting,
    WaitForDatabase,
    ConfigScriptRun,
    Quitting,
    ShellWaitForInput,
    ModuleRun,
    ServerStart,
    Done,
    ShellScriptRun,
    ServerWaitForRequest,
    ServerScriptRun,
    // Region 2, its only state.
    BackgroundThreadCount,
};

const char* cliStateName(CliState state);

namespace event {

struct Start { };
struct InputLine {
    // UTF-8.
    std::string line;
};
struct ScriptFinished {
    kelo::ScriptResult result;
};
struct QuitRequest {
    ReturnCodes codes;
};
struct DatabaseSyncComplete { };
struct DatabaseAccessDenied { };
struct DatabaseInternalError { };
struct DatabaseLoginRequired {
    kelo::LoginDataRequest request;
};
struct ClientVersionRejected {
    kelo::ClientVersionError error;
};
struct BackgroundThreadChange {
    int delta = 0;
};
struct ServerGetRequest {
    QString path;
};
struct ServerScriptRequest {
    cli::ServerScriptRequest request;
};
struct ServerInputClosed { };

} // namespace event

// The alternatives' order gives the event numbers used by the transition table.
using CliEvent = std::variant<event::Start, event::InputLine, event::ScriptFinished, event::QuitRequest,
    event::DatabaseSyncComplete, event::DatabaseAccessDenied, event::DatabaseInternalError,
    event::DatabaseLoginRequired, event::ClientVersionRejected, event::BackgroundThreadChange, event::ServerGetRequest,
    event::ServerScriptRequest, event::ServerInputClosed>;

inline constexpr int cliEventCount = static_cast<int>(std::variant_size_v<CliEvent>);

const char* cliEventName(int eventIndex);

} // namespace kelo::cli
