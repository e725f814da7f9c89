#pragma once
// What a POST body (or, in io-stream mode, an input line) asks the script
// engine to run, and how a default-mode body becomes one.

#include <kelo/scripting/scriptenginelocations.h>

#include <QString>
#include <QVariantList>

#include <optional>
#include <string>
#include <utility>

namespace kelo::cli {

struct ServerScriptRequest {
    enum class Kind {
        // Nothing to run: the request is answered as a bad one.
        none,
        // Pass-through mode: `script` holds the body.
        script,
        // `modulePath` and `functionName` name the function to call with `args`.
        module,
    };

    Kind kind = Kind::none;
    QString script;
    // Resolved: a file below the custom script directory or a path below ":/js".
    QString modulePath;
    QString functionName;
    QVariantList args;

    bool isRunnable() const { return kind != Kind::none; }

    static ServerScriptRequest fromScript(QString script)
    {
        ServerScriptRequest request;
        request.kind = Kind::script;
        request.script = std::move(script);
        return request;
    }
};

// Parses and checks a body {"modulePath", "functionName", "args"}. Every
// failure is logged and gives the empty request; never throws.
ServerScriptRequest processServerRequest(const QString& body, const kelo::ScriptLocations& locations);

// True when a segment of the path ('/' separated) is "..".
bool hasParentSegment(const QString& path);

// At most the first kilobyte of a text that goes into a log line, marked when cut.
std::string logExcerpt(const QString& text);

} // namespace kelo::cli
