#pragma once
// The options that main reads itself: locale and jobs, each with its own
// messages, the conflicts of the modes and transports, and the options the
// mode given does not use.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace kelo::cli {

inline constexpr const char* defaultLocaleName = "en_US";

// The locale name to use: option locale when given once with a non-empty
// value, else "en_US" (logged).
QString selectedLocaleName(const QCommandLineParser& parser);

// The size of the process-wide thread pool: option jobs when it is one
// integer above 0 (a warning otherwise), else `processorCount`.
int selectedThreadCount(const QCommandLineParser& parser, int processorCount);

// The message that ends the program when options of two modes are given.
std::optional<std::string> modeConflict(const QCommandLineParser& parser);

// The message that ends the program when a server is asked for with option
// io-stream and with port or listen-address: it reads standard input or
// listens on a socket, not both.
std::optional<std::string> transportConflict(const QCommandLineParser& parser);

// The warnings for options that the mode given leaves without effect (a
// server's options in the shell or a module run, function outside a module
// run, server-root with io-stream) and for folders named that are none.
std::vector<std::string> unusedOptionWarnings(const QCommandLineParser& parser);

// After a failed parse: the hint that a negative number given as a
// positional argument comes after "--", when the parser took one for options.
std::optional<std::string> negativeNumberHint(const QCommandLineParser& parser);

// After a failed parse: the hint that an option of more than one letter takes
// two dashes, when one of the arguments (the program's first, before "--")
// names one after a single dash.
std::optional<std::string> singleDashHint(const QStringList& arguments);

// The message that ends the program when option port is given but names no
// port from 1 to 65535: a server must not listen where it was not asked to.
std::optional<std::string> invalidPort(const QCommandLineParser& parser);

} // namespace kelo::cli
