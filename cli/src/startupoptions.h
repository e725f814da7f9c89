#pragma once
// The options that main reads itself: locale and jobs, each with its own
// messages, and the conflict of the modes.

#include <QCommandLineParser>
#include <QString>

#include <optional>
#include <string>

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

// After a failed parse: the hint that a negative number given as a
// positional argument comes after "--", when the parser took one for options.
std::optional<std::string> negativeNumberHint(const QCommandLineParser& parser);

// The message that ends the program when option port is given but names no
// port from 1 to 65535: a server must not listen where it was not asked to.
std::optional<std::string> invalidPort(const QCommandLineParser& parser);

} // namespace kelo::cli
