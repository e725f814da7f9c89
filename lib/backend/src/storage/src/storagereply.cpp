#include "storagereply.h"

#include <kelo/base/data/usertables/getreplydata.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <spdlog/spdlog.h>

#include <cmath>
#include <limits>

namespace kelo::backend {

namespace {

// An integral JSON number within the signed 32-bit range.
std::optional<std::int32_t> exactInt32(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<std::int32_t>::min()
        || number > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

std::int32_t int32OrZero(const QJsonValue& value)
{
    return exactInt32(value).value_or(0);
}

// false: a required member is missing.
bool readRootInformation(const QJsonObject& object, RootInformation& info)
{
    for (const char* name : { "running", "minVersionMajor", "minVersionMinor", "minVersionPatch", "dbRevNumber",
             "latestVersionMajor", "latestVersionMinor", "latestVersionPatch" }) {
        if (!object.contains(QLatin1String(name))) {
            return false;
        }
    }
    info.running = object.value(QLatin1String("running")).toBool(false);
    info.minVersionMajor = int32OrZero(object.value(QLatin1String("minVersionMajor")));
    info.minVersionMinor = int32OrZero(object.value(QLatin1String("minVersionMinor")));
    info.minVersionPatch = int32OrZero(object.value(QLatin1String("minVersionPatch")));
    info.latestVersionMajor = int32OrZero(object.value(QLatin1String("latestVersionMajor")));
    info.latestVersionMinor = int32OrZero(object.value(QLatin1String("latestVersionMinor")));
    info.latestVersionPatch = int32OrZero(object.value(QLatin1String("latestVersionPatch")));
    info.eulaVersion = int32OrZero(object.value(QLatin1String("eulaVersion")));
    info.dbRevNumber = int32OrZero(object.value(QLatin1String("dbRevNumber")));
    return true;
}

enum class Next { goOn, stop };

Next readKeyValueEntries(const QJsonObject& getReply, nkstd::vector<databasefsm::Event>& events)
{
    if (!getReply.contains(QLatin1String("data"))) {
        spdlog::error(
            "Database (ConnectionFsm):  GET reply invalid.  Expecting object to contain the property 'data'.");
        events.emplace_back(databasefsm::Error {});
        return Next::stop;
    }
    const QJsonArray data = getReply.value(QLatin1String("data")).toArray();
    databasefsm::KeyValueEntries entries;
    entries.entries.reserve(static_cast<std::size_t>(data.size()));
    for (const QJsonValue& element : data) {
        const QJsonObject object = element.toObject();
        const char* problem = nullptr;
        if (!object.contains(QLatin1String("key"))) {
            problem = "Database (ConnectionFsm):  GET reply obj invalid.  Expecting object to contain property 'key'.";
        } else if (!object.contains(QLatin1String("value"))) {
            problem
                = "Database (ConnectionFsm):  GET reply obj invalid.  Expecting object to contain property 'value'.";
        } else if (!object.contains(QLatin1String("maxVersion"))) {
            problem = "Database (ConnectionFsm):  GET reply obj invalid.  Expecting object to contain property "
                      "'maxVersion'.";
        }
        std::optional<std::int32_t> maxVersion;
        if (problem == nullptr) {
            maxVersion = exactInt32(object.value(QLatin1String("maxVersion")));
            if (!maxVersion || *maxVersion < 0) {
                problem = "Database (ConnectionFsm):  GET reply obj invalid.  Expecting 'maxVersion' to be a valid "
                          "integral value.";
            }
        }
        if (problem != nullptr) {
            spdlog::error("{}", problem);
            events.emplace_back(databasefsm::Error {});
            return Next::stop;
        }
        entries.entries.push_back(KeyValueEntry { object.value(QLatin1String("key")).toString(),
            object.value(QLatin1String("value")).toString(), *maxVersion });
    }
    events.emplace_back(std::move(entries));
    return Next::goOn;
}

Next readGetReply(const QJsonValue& value, nkstd::vector<databasefsm::Event>& events)
{
    if (!value.isObject()) {
        spdlog::error("Database (ConnectionFsm):  GET reply data invalid.  Expecting JSON object.");
        events.emplace_back(databasefsm::Error {});
        return Next::stop;
    }
    const QJsonObject getReply = value.toObject();
    const QJsonValue type = getReply.value(QLatin1String("type"));
    if (!type.isString() || !getReply.value(QLatin1String("dbRevNumber")).isDouble()) {
        spdlog::error("Database (ConnectionFsm):  GET reply data invalid.  Expecting property data object to contain "
                      "dbRevNumber.");
        events.emplace_back(databasefsm::Error {});
        return Next::goOn;
    }
    if (type.toString() == QLatin1String("keyValueStorageEntries")) {
        return readKeyValueEntries(getReply, events);
    }
    QByteArray blob = kelo::extractTableBlobFromGetReplyData(getReply);
    databasefsm::TableBlob event;
    if (!blob.isEmpty()) {
        event.blob = std::move(blob);
    }
    events.emplace_back(std::move(event));
    return Next::goOn;
}

} // namespace

nkstd::vector<databasefsm::Event> parseStorageReplyBody(const QByteArray& body)
{
    nkstd::vector<databasefsm::Event> events;
    if (body.isEmpty()) {
        return events;
    }
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        events.emplace_back(databasefsm::Error {});
        return events;
    }
    const QJsonObject reply = document.object();
    // QJsonObject keeps its members sorted by name.
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        const QString name = it.key();
        if (name == QLatin1String("error")) {
            events.emplace_back(databasefsm::Error {});
            return events;
        }
        if (name == QLatin1String("getReply")) {
            if (readGetReply(it.value(), events) == Next::stop) {
                return events;
            }
        } else if (name == QLatin1String("logo") || name == QLatin1String("setReply")) {
            events.emplace_back(databasefsm::Error {});
        } else if (name == QLatin1String("rootInformation")) {
            RootInformation info;
            if (!readRootInformation(it.value().toObject(), info)) {
                events.emplace_back(databasefsm::Error {});
                return events;
            }
            events.emplace_back(databasefsm::RootInformationReceived { info });
        }
    }
    return events;
}

} // namespace kelo::backend
