#include "kelocliprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace kelo::cli::testing {

Kelocli::Kelocli()
{
    QDir(m_home.path()).mkpath(QStringLiteral("scripts"));
}

QString Kelocli::iniFile() const
{
    return m_home.filePath(QStringLiteral("config/Korvalia/Kelocli.ini"));
}

QString Kelocli::nativeSettingsFile() const
{
    return m_home.filePath(QStringLiteral("config/Korvalia/Kelocli.conf"));
}

void Kelocli::writeScript(const QString& name, const QByteArray& text) const
{
    QFile file(QDir(scriptDir()).filePath(name));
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
    if (!process.waitForStarted(timeoutMs)) {
        return result;
    }
    process.write(input);
    process.closeWriteChannel();
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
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
            p->waitForFinished(10000);
        }
        delete p;
    });
    process->setProcessEnvironment(environment());
    process->setWorkingDirectory(home());
    process->start(QStringLiteral(KELOCLI_PATH), arguments);
    process->waitForStarted(20000);
    return process;
}

bool waitFor(const std::function<bool()>& predicate, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

} // namespace kelo::cli::testing
