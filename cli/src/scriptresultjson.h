#pragma once
// The JSON form of a script result: {"error", "return", "runId", "type"}.

#include <kelo/scripting/scriptengineresult.h>

#include <QByteArray>

namespace kelo {

enum class JsonFormat {
    indented,
    compact,
};

// UTF-8 text. The indented form ends with a line feed, the compact one does not.
QByteArray scriptResultToJson(const ScriptResult& result, JsonFormat format);

// "Success", "Error", "Incomplete", "ScriptInvalid" or "ModuleInvalid".
QString scriptResultTypeName(ScriptResult::Type type);

} // namespace kelo
