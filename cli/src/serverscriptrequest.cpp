#include "serverscriptrequest.h"

#include "servicemodules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <new>
#include <string>
#include <utility>

namespace kelo::cli {

namespace {

const QString modulePathKey = QStringLiteral("modulePath");
const QString functionNameKey = QStringLiteral("functionName");
const QString argsKey = QStringLiteral("args");

// A body may be as large as the body limit; the log gets no more than this.
constexpr std::size_t maxLoggedBytes = 1024;

// The string under a mandatory key, or nothing (logged).
std::optional<QString> mandatoryString(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd()) {
        spdlog::error("processServerRequest(): Mandatory key missing: {}", key.toStdString());
        return std::nullopt;
    }
    if (!it->isString()) {
        spdlog::error(
            "processServerRequest(): Value for mandatory key invalid: {}.  Expecting String", key.toStdString());
        return std::nullopt;
    }
    return it->toString();
}

} // namespace

ServerScriptRequest processServerRequest(
    const QByteArray& body, const kelo::ScriptLocations& locations, const QStringList& serviceModules)
{
    return processServerRequest(body.toStdString(), locations, serviceModules);
}

ServerScriptRequest passThroughRequest(const ServerRequest& request)
{
    if (!request.fromLoopback) {
        spdlog::error("processServerRequest(): Pass-through requests are accepted from the loopback address only");
        return {};
    }
    try {
        return ServerScriptRequest::fromScript(QString::fromUtf8(
            request.body.data(), static_cast<int>(std::min<std::size_t>(request.body.size(), INT_MAX))));
    } catch (const std::bad_alloc&) {
        spdlog::error("processServerRequest(): Out of memory reading a body of {} bytes", request.body.size());
        return {};
    }
}

bool hasParentSegment(const QString& path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    return segments.contains(QStringLiteral(".."));
}

std::string logExcerpt(const QString& text)
{
    return logExcerpt(text.toUtf8());
}

std::string logExcerpt(const QByteArray& text)
{
    std::string bytes(text.constData(), static_cast<std::size_t>(std::min<qsizetype>(text.size(), maxLoggedBytes + 1)));
    if (bytes.size() <= maxLoggedBytes) {
        return bytes;
    }
    const auto total = static_cast<std::size_t>(text.size());
    std::size_t cut = maxLoggedBytes;
    // Never cut inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    bytes.resize(cut);
    bytes += "... (" + std::to_string(total) + " bytes)";
    return bytes;
}

namespace {

ServerScriptRequest parsedServerRequest(
    std::string&& body, const kelo::ScriptLocations& locations, const QStringList& serviceModules)
{
    QJsonParseError parseError {};
    const QByteArray bytes
        = QByteArray::fromRawData(body.data(), static_cast<int>(std::min<std::size_t>(body.size(), INT_MAX)));
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        spdlog::error("processServerRequest(): Body invalid; expecting JSON object;  body: {}", logExcerpt(bytes));
        return {};
    }
    // The document holds everything now: a body of hundreds of megabytes is
    // not kept beside it and the arguments made from it.
    std::string().swap(body);
    const QJsonObject object = document.object();

    const std::optional<QString> modulePath = mandatoryString(object, modulePathKey);
    if (!modulePath) {
        return {};
    }
    // A ".." segment could name a file outside every script location.
    const std::optional<QString> resolved
        = hasParentSegment(*modulePath) ? std::nullopt : kelo::findScriptModule(*modulePath, locations);
    if (!resolved) {
        spdlog::error("processServerRequest(): No script found for modulePath {}", logExcerpt(*modulePath));
        return {};
    }
    if (!isServiceModule(*modulePath, *resolved, locations, serviceModules)) {
        spdlog::error("processServerRequest(): No script found for modulePath {}: not a service module (program "
                      "setting {} lists further ones)",
            logExcerpt(*modulePath), serviceModulesSettingKey);
        return {};
    }

    const std::optional<QString> functionName = mandatoryString(object, functionNameKey);
    if (!functionName) {
        return {};
    }

    ServerScriptRequest request;
    request.kind = ServerScriptRequest::Kind::module;
    const auto args = object.constFind(argsKey);
    if (args != object.constEnd()) {
        if (args->isArray()) {
            request.args = args->toArray().toVariantList();
        } else {
            spdlog::error("processServerRequest(): Invalid value for key {}.  Expecting array.", argsKey.toStdString());
        }
    }
    request.modulePath = *resolved;
    request.functionName = *functionName;
    return request;
}

} // namespace

ServerScriptRequest processServerRequest(
    std::string&& body, const kelo::ScriptLocations& locations, const QStringList& serviceModules)
{
    const std::size_t size = body.size();
    try {
        return parsedServerRequest(std::move(body), locations, serviceModules);
    } catch (const std::bad_alloc&) {
        // The parsed form of a body takes many times its text, and Qt's
        // containers hold no more than 2 GiB each: the request fails, the
        // server goes on.
        spdlog::error("processServerRequest(): Out of memory reading a body of {} bytes", size);
        return {};
    }
}

} // namespace kelo::cli
