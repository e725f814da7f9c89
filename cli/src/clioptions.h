#pragma once
// The command-line options: one function per option (each returns a new
// option object, so every option is defined in one place), the parser set-up
// with the application description, and the display name of an option.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <memory>
#include <string>

namespace kelo::cli {

QCommandLineOption dbNameOption();
QCommandLineOption resetOption();
QCommandLineOption scriptDirOption();
QCommandLineOption scriptArgOption();
QCommandLineOption serverOption();
QCommandLineOption portOption();
// The address the server listens on; the loopback address unless given.
QCommandLineOption listenAddressOption();
QCommandLineOption ioStreamOption();
QCommandLineOption passThroughOption();
QCommandLineOption serverRootOption();
QCommandLineOption compactOption();
QCommandLineOption localeOption();
QCommandLineOption jobsOption();
QCommandLineOption syncOption();
QCommandLineOption profileOption();
QCommandLineOption profileFuncOption();
QCommandLineOption moduleOption();
QCommandLineOption functionOption();

// The text above the option list of the help output: version, modes and
// return codes.
QString applicationDescription();

// Every option of the program, in the order of the help output.
QList<QCommandLineOption> programOptions();

// A parser with every option, the help and version options, the positional
// argument entry and the application description.
std::unique_ptr<QCommandLineParser> createCommandLineParser();

// "name" for one name, "first / second" for two, empty otherwise.
QString clOptionDisplayName(const QCommandLineOption& option);

// "Invalid usage of option \"<display name>\". ": the start of every message
// about a misused option.
std::string clOptionUsagePrefix(const QCommandLineOption& option);

} // namespace kelo::cli
