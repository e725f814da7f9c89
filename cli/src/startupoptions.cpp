/*
 * Turns parsed command-line options into start-up values or into text about their misuse. The
 * locale and thread-count functions log a problem and fall back to a default, so their callers get
 * a value in every case. The other functions log nothing: they return messages, with nullopt or an
 * empty vector meaning there is nothing to report, and leave it to the caller to show them or
 * stop. Apart from the single-dash check, which needs the raw arguments, they work on the parser's
 * result.
 */
#include "startupoptions.h"

#include "clioptions.h"

#include <QFileInfo>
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
    // Each occurrence of the option adds a value, so giving it twice yields two, and neither is
    // picked.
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
    // Base 10 reads "08" as 8 and clears ok for "4x", "0x10" or a number too big for an int. "0"
    // and "-2" do convert, so the range test below has to catch them.
    const int jobs = values.front().toInt(&ok, 10);
    if (!ok) {
        spdlog::warn("Job option value invalid. Expecting integer. Got \"{}\"", values.front().toStdString());
        return processorCount;
    }
    if (jobs <= 0) {
        spdlog::warn("Job option value invalid. Expecting integer > 0. Got {}", jobs);
        return processorCount;
    }
    // Not capped at processorCount: 64 jobs on 8 processors stay 64.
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

std::optional<std::string> transportConflict(const QCommandLineParser& parser)
{
    // Without the server option the socket and stream options have no effect, which
    // unusedOptionWarnings reports, so they are no conflict here.
    if (!parser.isSet(serverOption()) || !parser.isSet(ioStreamOption())) {
        return std::nullopt;
    }
    // Stops at the first match: with both socket options given, the message names the port option.
    for (const QCommandLineOption& socketOption : { portOption(), listenAddressOption() }) {
        if (parser.isSet(socketOption)) {
            return "Options \"" + clOptionDisplayName(socketOption).toStdString() + "\" and \""
                + clOptionDisplayName(ioStreamOption()).toStdString() + "\" are mutually exclusive.";
        }
    }
    return std::nullopt;
}

namespace {

std::string quotedName(const QCommandLineOption& option)
{
    std::string quoted(1, '"');
    quoted += clOptionDisplayName(option).toStdString();
    quoted += '"';
    return quoted;
}

// The one value of a folder option that names no folder, with what is wrong
// with it.
std::optional<std::string> noFolder(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    // For an option that is not set, values() returns its default values, so a default folder
    // would be checked too.
    const QStringList values = parser.values(option);
    if (values.size() != 1 || values.front().isEmpty()) {
        return std::nullopt; // reported where the option is read
    }
    // A relative path is resolved against the current directory, and a symbolic link to a folder
    // counts as a folder.
    const QFileInfo folder(values.front());
    if (folder.isDir()) {
        return std::nullopt;
    }
    return "Option " + quotedName(option) + ": \"" + values.front().toStdString() + "\" "
        + (folder.exists() ? "is no folder" : "does not exist");
}

} // namespace

std::vector<std::string> unusedOptionWarnings(const QCommandLineParser& parser)
{
    // The server option outranks the module option, so exactly one of three modes holds even when
    // both are set. The function option is then reported as ignored by the server.
    const bool server = parser.isSet(serverOption());
    const bool module = !server && parser.isSet(moduleOption());
    const bool ioStream = server && parser.isSet(ioStreamOption());
    const char* const mode = server ? "by the server" : (module ? "in a module run" : "in the interactive shell");
    std::vector<std::string> warnings;
    if (!server) {
        for (const QCommandLineOption& option :
            { portOption(), listenAddressOption(), ioStreamOption(), passThroughOption(), serverRootOption() }) {
            if (parser.isSet(option)) {
                warnings.push_back("Option " + quotedName(option) + " is used only with " + quotedName(serverOption())
                    + ": it is ignored " + mode + ".");
            }
        }
    }
    if (!module && parser.isSet(functionOption())) {
        warnings.push_back("Option " + quotedName(functionOption()) + " is used only with " + quotedName(moduleOption())
            + ": it is ignored " + mode + ".");
    }
    // ioStream implies server, so the server-root option is reported either here or in the loop
    // above, not twice.
    if (ioStream && parser.isSet(serverRootOption())) {
        warnings.push_back("Option " + quotedName(serverRootOption()) + " is not used with "
            + quotedName(ioStreamOption()) + ", whose requests are script calls only: it is ignored.");
    }
    // The server root matters only to a server on a socket, so a bad folder is not mentioned in
    // the other modes.
    if (server && !ioStream) {
        if (const std::optional<std::string> problem = noFolder(parser, serverRootOption())) {
            warnings.push_back(*problem + ": every file request is answered 404 (Not Found).");
        }
    }
    // Checked in all modes, unlike the server root.
    if (const std::optional<std::string> problem = noFolder(parser, scriptDirOption())) {
        warnings.push_back(*problem + ": no script module is found there.");
    }
    return warnings;
}

std::optional<std::string> negativeNumberHint(const QCommandLineParser& parser)
{
    for (const QString& name : parser.unknownOptionNames()) {
        // "-5" is taken for an option named "5" and "-.5" for one named ".", so an unknown name
        // that starts with a digit or a period points to a negative number.
        if (!name.isEmpty() && (name.front().isDigit() || name.front() == QLatin1Char('.'))) {
            return std::string("An argument that begins with \"-\" is read as options, a negative number too: give "
                               "it after \"--\", which ends the options (kelocli -m job.js -- -1)");
        }
    }
    return std::nullopt;
}

std::optional<std::string> singleDashHint(const QStringList& arguments)
{
    // The first argument is the program.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            // Whatever follows "--" is positional, so a dash there needs no hint.
            break;
        }
        // Passes over plain words, a lone "-", one-letter options such as "-m" and anything with
        // two dashes.
        if (argument.size() < 3 || argument.front() != QLatin1Char('-') || argument[1] == QLatin1Char('-')) {
            continue;
        }
        // Drops the dash and any value: "-port=80" gives "port". The name must then match an
        // option's name in full, so a one-letter option with its value attached, as in "-mjob.js",
        // normally gives no hint.
        const QString name = argument.mid(1).section(QLatin1Char('='), 0, 0);
        for (const QCommandLineOption& option : programOptions()) {
            if (option.names().contains(name)) {
                return "\"" + argument.toStdString() + "\" with one dash is read as one-letter options: the option \"--"
                    + name.toStdString() + "\" takes two dashes";
            }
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
    // Several values, or none, leave ok false and are refused like text that is no number. Blanks
    // around the number are accepted, while "0" and "65536" convert but fail the range test.
    const int port = values.size() == 1 ? values.front().trimmed().toInt(&ok) : 0;
    if (ok && port >= 1 && port <= 65535) {
        return std::nullopt;
    }
    return clOptionUsagePrefix(portOption()) + "Expecting a port number from 1 to 65535. Got "
        + values.join(QStringLiteral(", ")).toStdString() + ".";
}

} // namespace kelo::cli
