#pragma once
// Runs the program itself with its settings and data in a temporary home.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace kelo::cli::testing {

struct RunResult {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

class Kelocli {
public:
    Kelocli();

    // The home folder, and a folder below it for script modules.
    QString home() const { return m_home.path(); }
    QString scriptDir() const { return m_home.filePath(QStringLiteral("scripts")); }
    QString iniFile() const;
    QString nativeSettingsFile() const;

    // Writes a module below the script folder.
    void writeScript(const QString& name, const QByteArray& text) const;

    QProcessEnvironment environment() const;

    // Runs to the end; a run that outlives the timeout is killed. The timeout
    // is what a release build on an idle machine needs, with a margin: the
    // wait lasts the build's time factor times as long (kelo/testing/timefactor.h).
    RunResult run(const QStringList& arguments, const QByteArray& input = {}, int timeoutMs = 60000) const;

    // Starts the program and leaves it running (killed when the pointer goes).
    std::unique_ptr<QProcess, std::function<void(QProcess*)>> start(const QStringList& arguments) const;

private:
    QTemporaryDir m_home;
};

// The program the tests run, where the build put it.
QString kelocliPath();

// Waits until the predicate holds, polling; false after the timeout, which is
// stretched by the build's time factor as the one of Kelocli::run.
bool waitFor(const std::function<bool()>& predicate, int timeoutMs = 20000);

} // namespace kelo::cli::testing
