#pragma once
// Reading the single value of a value-taking option. A misuse (an empty
// value, a value that is no number, several values) is logged at error level
// and reads as no value, so the reader's default applies.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelo::cli {

template <class T>
std::optional<T> getClOptionValue(const QCommandLineParser& parser, const QCommandLineOption& option);

template <>
std::optional<QString> getClOptionValue<QString>(const QCommandLineParser& parser, const QCommandLineOption& option);

template <>
std::optional<std::int32_t> getClOptionValue<std::int32_t>(
    const QCommandLineParser& parser, const QCommandLineOption& option);

} // namespace kelo::cli
