/*
 * Turns the text the parser holds for an option into one checked value. Both specializations first
 * go through singleValue, which sorts out absent and repeated options, and then test the text for
 * their own type. An absent option gives nothing silently, while a misused one gives nothing and
 * an error in the log.
 */
#include "cloptionvalue.h"

#include "clioptions.h"

#include <QStringList>

#include <spdlog/spdlog.h>

namespace kelo::cli {

namespace {

// The one value of the option, or nothing (logged when the option was misused).
std::optional<QString> singleValue(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    // Asked first because values() would also return default values declared on an option, and
    // those do not count as given.
    if (!parser.isSet(option)) {
        return std::nullopt;
    }
    const QStringList values = parser.values(option);
    if (values.isEmpty()) {
        return std::nullopt;
    }
    if (values.size() > 1) {
        spdlog::error("{}Only one value can be passed for this option. Got {} values.", clOptionUsagePrefix(option),
            values.size());
        return std::nullopt;
    }
    return values.front();
}

} // namespace

template <>
std::optional<QString> getClOptionValue<QString>(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    std::optional<QString> value = singleValue(parser, option);
    if (value && value->isEmpty()) {
        spdlog::error("{}Expecting string value. Got empty string.", clOptionUsagePrefix(option));
        return std::nullopt;
    }
    return value;
}

template <>
std::optional<std::int32_t> getClOptionValue<std::int32_t>(
    const QCommandLineParser& parser, const QCommandLineOption& option)
{
    const std::optional<QString> value = singleValue(parser, option);
    if (!value) {
        return std::nullopt;
    }
    bool ok = false;
    // Base 10 is fixed, so "0x10" is refused and "010" reads as 10. Empty text and numbers beyond
    // the range of int, such as 2147483648, also clear ok.
    const int number = value->toInt(&ok, 10);
    if (!ok) {
        spdlog::error("{}Expecting integer value. Got \"{}\"", clOptionUsagePrefix(option), value->toStdString());
        return std::nullopt;
    }
    return number;
}

} // namespace kelo::cli
