#pragma once
// What a POST body (or, in io-stream mode, an input line) asks the script
// engine to run, and how a default-mode body becomes one.

#include "serverrequest.h"

#include <kelo/scripting/scriptenginelocations.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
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

// Parses and checks a body {"modulePath", "functionName", "args"} (UTF-8).
// Only service modules (servicemodules.h; `serviceModules` lists the further
// ones) are found. Every failure (a body whose parsed form does not fit in
// memory among them) is logged and gives the empty request; never throws.
ServerScriptRequest processServerRequest(
    const QByteArray& body, const kelo::ScriptLocations& locations, const QStringList& serviceModules = {});
// The same; the body is released as soon as it is parsed.
ServerScriptRequest processServerRequest(
    std::string&& body, const kelo::ScriptLocations& locations, const QStringList& serviceModules);

// Pass-through mode: the body as script text. Script text runs with every
// right of the program, so only a client on this machine may send it; from
// elsewhere the request is logged and empty.
ServerScriptRequest passThroughRequest(const ServerRequest& request);

// True when a segment of the path ('/' separated) is "..".
bool hasParentSegment(const QString& path);

// At most the first kilobyte of a text that goes into a log line, marked when cut.
std::string logExcerpt(const QString& text);
std::string logExcerpt(const QByteArray& text);

} // namespace kelo::cli
