#include "startupoptions.h"

#include "clioptions.h"

#include <QStringList>

#include <spdlog/spdlog.h>

namespace kelo::cli {

QString selectedLocaleName(const QCommandLineParser& parser)
{
    const QCommandLineOption option = localeOption();
    const QString defaultName = QLatin1String(defaultLocaleName);
    if (!parser.isSet(option)) {
        return defaultName;
    }
    const QStringList values = parser.values(option);
    const std::string prefix = clOptionUsagePrefix(option);
    if (values.isEmpty()) {
        spdlog::error("{}A value must be passed for this option. Using default locale.", prefix);
        return defaultName;
    }
    if (values.size() > 1) {
        spdlog::error("{}Only one value can be passed for this option. Got {} values. Using default locale.", prefix,
            values.size());
        return defaultName;
    }
    if (values.front().isEmpty()) {
        spdlog::error("{}Expecting string value. Got empty string. Using default locale.", prefix);
        return defaultName;
    }
    return values.front();
}

int selectedThreadCount(const QCommandLineParser& parser, int processorCount)
{
    const QCommandLineOption option = jobsOption();
    if (!parser.isSet(option)) {
        return processorCount;
    }
    const QStringList values = parser.values(option);
    if (values.size() != 1) {
        spdlog::warn("Job option value invalid. Expecting integer.");
        return processorCount;
    }
    bool ok = false;
    const int jobs = values.front().toInt(&ok, 10);
    if (!ok) {
        spdlog::warn("Job option value invalid. Expecting integer. Got \"{}\"", values.front().toStdString());
        return processorCount;
    }
    if (jobs <= 0) {
        spdlog::warn("Job option value invalid. Expecting integer > 0. Got {}", jobs);
        return processorCount;
    }
    return jobs;
}

std::optional<std::string> modeConflict(const QCommandLineParser& parser)
{
    if (parser.isSet(serverOption()) && parser.isSet(moduleOption())) {
        return "Options \"" + clOptionDisplayName(serverOption()).toStdString() + "\" and \""
            + clOptionDisplayName(moduleOption()).toStdString() + "\" are mutually exclusive.";
    }
    return std::nullopt;
}

std::optional<std::string> negativeNumberHint(const QCommandLineParser& parser)
{
    for (const QString& name : parser.unknownOptionNames()) {
        if (!name.isEmpty() && (name.front().isDigit() || name.front() == QLatin1Char('.'))) {
            return std::string("An argument that begins with \"-\" is read as options, a negative number too: give "
                               "it after \"--\", which ends the options (kelocli -m job.js -- -1)");
        }
    }
    return std::nullopt;
}

std::optional<std::string> invalidPort(const QCommandLineParser& parser)
{
    if (!parser.isSet(portOption())) {
        return std::nullopt;
    }
    const QStringList values = parser.values(portOption());
    bool ok = false;
    const int port = values.size() == 1 ? values.front().trimmed().toInt(&ok) : 0;
    if (ok && port >= 1 && port <= 65535) {
        return std::nullopt;
    }
    return clOptionUsagePrefix(portOption()) + "Expecting a port number from 1 to 65535. Got "
        + values.join(QStringLiteral(", ")).toStdString() + ".";
}

} // namespace kelo::cli
