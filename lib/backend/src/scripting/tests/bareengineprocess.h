#pragma once
// The script engine without the program's guards (tests/bareengine), run on
// a script in a child process, for the differential tests.

#include <kelo/testing/timefactor.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>

namespace kelo::testing {

struct BareOutcome {
    // Ended by a signal or with an error, as on a source it cannot take.
    bool ended = false;
    // What it wrote: the script's value, or "Error: " and its error's name.
    QString value;
};

// Runs `script`, written to a file in `dir`; `what` names it in a failure.
inline BareOutcome runBareEngine(const QTemporaryDir& dir, const QByteArray& script, const std::string& what)
{
    const QString path = dir.filePath(QStringLiteral("source.js"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(script);
    file.close();
    QProcess child;
    child.start(QStringLiteral(KELO_BARE_SCRIPT_ENGINE), { path });
    EXPECT_TRUE(child.waitForFinished(kelo::testing::scaledSeconds(120) * 1000)) << what;
    const bool ended = child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0;
    return { ended, QString::fromUtf8(child.readAllStandardOutput()) };
}

// A positive number the environment gives under `name`, else `fallback`.
inline int environmentNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace kelo::testing
