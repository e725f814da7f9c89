/*
 * Runs the program as a child process whose home, settings, data and cache folders lie in the one
 * temporary folder that a Kelocli object owns. Runs from the same object therefore see the files
 * earlier ones left, while two objects share none of them. Kelocli::run blocks and hands back the
 * collected output; Kelocli::start hands back the live process, whose progress a test can follow
 * with waitFor. Both take their surroundings from environment() and home().
 */
#include "kelocliprocess.h"

#include <kelo/testing/timefactor.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace kelo::cli::testing {

QString kelocliPath()
{
    return QStringLiteral(KELOCLI_PATH);
}

Kelocli::Kelocli()
{
    QDir(m_home.path()).mkpath(QStringLiteral("scripts"));
}

QString Kelocli::iniFile() const
{
    // The leading "config" is the folder environment() sets as XDG_CONFIG_HOME; the two must
    // change together.
    return m_home.filePath(QStringLiteral("config/Korvalia/Kelocli.ini"));
}

QString Kelocli::nativeSettingsFile() const
{
    return m_home.filePath(QStringLiteral("config/Korvalia/Kelocli.conf"));
}

void Kelocli::writeScript(const QString& name, const QByteArray& text) const
{
    QFile file(QDir(scriptDir()).filePath(name));
    // The name may hold subfolders, which are created here because opening a file creates none.
    QDir().mkpath(QFileInfo(file).path());
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

QProcessEnvironment Kelocli::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

RunResult Kelocli::run(const QStringList& arguments, const QByteArray& input, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(home());
    process.start(QStringLiteral(KELOCLI_PATH), arguments);
    RunResult result;
    const int scaledTimeoutMs = timeoutMs * kelo::testing::timeFactor;
    if (!process.waitForStarted(scaledTimeoutMs)) {
        // A program that does not start leaves the defaults: not finished, exit code -1, no
        // output.
        return result;
    }
    process.write(input);
    // Gives the program end of file on its standard input; one that reads to the end would
    // otherwise wait until the timeout.
    process.closeWriteChannel();
    result.finished = process.waitForFinished(scaledTimeoutMs);
    if (!result.finished) {
        process.kill();
        // The exit status and the remaining output are read only once the killed process has
        // ended.
        process.waitForFinished();
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

std::unique_ptr<QProcess, std::function<void(QProcess*)>> Kelocli::start(const QStringList& arguments) const
{
    std::unique_ptr<QProcess, std::function<void(QProcess*)>> process(new QProcess, [](QProcess* p) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(kelo::testing::scaledSeconds(10) * 1000);
        }
        delete p;
    });
    process->setProcessEnvironment(environment());
    process->setWorkingDirectory(home());
    process->start(QStringLiteral(KELOCLI_PATH), arguments);
    process->waitForStarted(kelo::testing::scaledSeconds(20) * 1000);
    return process;
}

bool waitFor(const std::function<bool()>& predicate, int timeoutMs)
{
    // Widened first, so the product is not formed in int.
    const qint64 scaledTimeoutMs = qint64 { timeoutMs } * kelo::testing::timeFactor;
    QElapsedTimer timer;
    timer.start();
    // The predicate is asked before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!predicate()) {
        if (timer.elapsed() > scaledTimeoutMs) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

} // namespace kelo::cli::testing
